// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "storethread.h"

#include "store.h"

using namespace mirelo::server;

// Runs posted jobs in arrival order on one background thread, with a periodic task between them,
// all on the one Store it owns. Callers queue work under the mutex and wake the loop, which
// unlocks while a job or the task runs, so posting does not wait for the database. The thread
// starts once the members are set and stops first on destruction. The success time is atomic
// because other threads read it without the mutex.
StoreThread::StoreThread(std::unique_ptr<Store> store, std::chrono::milliseconds interval, Job periodic)
    : store(std::move(store))
    , interval(interval)
    , periodic(std::move(periodic))
    , lastSuccess(std::chrono::steady_clock::now().time_since_epoch().count())
{
    start();
}

StoreThread::~StoreThread()
{
    stop();
}

void StoreThread::post(Job job)
{
    {
        const std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

bool StoreThread::periodicSucceededWithin(std::chrono::steady_clock::duration time) const
{
    const std::chrono::steady_clock::time_point last(std::chrono::steady_clock::duration(lastSuccess.load()));
    return std::chrono::steady_clock::now() - last <= time;
}

void StoreThread::run(std::unique_lock<std::mutex> &lock)
{
    auto due = std::chrono::steady_clock::now() + interval;
    while (true) {
        wake.wait_until(lock, due, [this] { return stopping || !jobs.empty(); });
        if (stopping)
            return;
        // A steady stream of jobs must not hold the periodic task back.
        if (std::chrono::steady_clock::now() >= due) {
            lock.unlock();
            runPeriodic();
            // Counted from the end of the run: with a 60 s interval and a 5 s task, starts lie 65
            // s apart.
            due = std::chrono::steady_clock::now() + interval;
            lock.lock();
            continue;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job(*store);
        lock.lock();
    }
}

void StoreThread::runPeriodic()
{
    try {
        periodic(*store);
        lastSuccess = std::chrono::steady_clock::now().time_since_epoch().count();
        outages.recovered();
    } catch (const StoreError &error) {
        // A database that stays away is reported once, not at every period.
        outages.failed(error.what());
    }
}
