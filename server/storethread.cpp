// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "storethread.h"

#include "log.h"
#include "store/store.h"

#include <string>

using namespace mirelo::server;

// Runs posted jobs one at a time on a background thread and a periodic task whenever its interval
// is over, all on the same Store. The mutex guards the queue and the stop flag, and is released
// while database work runs, so that callers can go on posting. The thread member is declared last,
// so the loop starts only after the members it uses exist.
StoreThread::StoreThread(std::unique_ptr<Store> store, std::chrono::milliseconds interval, Job periodic)
    : store(std::move(store))
    , interval(interval)
    , periodic(std::move(periodic))
    , thread([this] { run(); })
{}

StoreThread::~StoreThread()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void StoreThread::post(Job job)
{
    {
        const std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

void StoreThread::run()
{
    auto due = std::chrono::steady_clock::now() + interval;
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait_until(lock, due, [this] { return stopping || !jobs.empty(); });
        if (stopping)
            break;
        // A steady stream of jobs must not hold the periodic task back.
        if (std::chrono::steady_clock::now() >= due) {
            lock.unlock();
            try {
                periodic(*store);
                if (!lastError.empty())
                    logLine("database: reachable again");
                lastError.clear();
            } catch (const StoreError &error) {
                // A database that stays away is reported once, not at every period.
                if (lastError != error.what())
                    logLine(std::string("database: ") + error.what());
                lastError = error.what();
            }
            due = std::chrono::steady_clock::now() + interval;
            lock.lock();
            continue;
        }
        // The queue cannot be empty here: a wait that ends without a job or a stop has reached the
        // due time, and that case went to the periodic branch above.
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job(*store);
        lock.lock();
    }
}
