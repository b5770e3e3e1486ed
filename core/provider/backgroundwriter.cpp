// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "backgroundwriter_p.h"

using namespace Vantora;

BackgroundWriter::BackgroundWriter() = default;

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable())
        thread.join();
}

void BackgroundWriter::run(std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
        ++unfinished;
        if (!thread.joinable())
            thread = std::thread([this] { work(); });
    }
    wake.notify_one();
}

void BackgroundWriter::waitForDone()
{
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return unfinished == 0; });
}

void BackgroundWriter::work()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty())
            return;
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        job();
        // The job's captures go before it counts as done: they may hold the last
        // reference to something its giver is waiting to delete.
        job = nullptr;
        lock.lock();
        if (--unfinished == 0)
            idle.notify_all();
    }
}
