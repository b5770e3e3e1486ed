// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "backgroundwriter_p.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace Vantora {

class StorageThread
{
public:
    //! Made with the first job and never deleted: nothing at exit waits for it or finds it gone.
    static StorageThread &instance()
    {
        static StorageThread *const thread = new StorageThread;
        return *thread;
    }

    void run(BackgroundWriter *writer, std::function<void()> job)
    {
        bool wakeUp = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            jobs.emplace_back(writer, std::move(job));
            ++writer->unfinished;
            // A thread at work takes the job when it is done with the one before.
            wakeUp = sleeping;
        }
        if (wakeUp)
            wake.notify_one();
    }

    void waitForDone(BackgroundWriter *writer)
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [writer] { return writer->unfinished == 0; });
    }

private:
    StorageThread()
    {
        // A plain function and pointer: the standard library's state for a thread run on a
        // type of this library would be exported with it, as a weak template instance.
        std::thread(&StorageThread::serve, static_cast<void *>(this)).detach();
    }

    static void serve(void *thread) { static_cast<StorageThread *>(thread)->work(); }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            sleeping = true;
            wake.wait(lock, [this] { return !jobs.empty(); });
            sleeping = false;
            auto [writer, job] = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            // The job's captures go before it counts as done: they may hold the last
            // reference to something its giver is waiting to delete.
            job = nullptr;
            lock.lock();
            if (--writer->unfinished == 0)
                idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::pair<BackgroundWriter *, std::function<void()>>> jobs;
    bool sleeping = false;
};

} // namespace Vantora

using namespace Vantora;

BackgroundWriter::BackgroundWriter() = default;

BackgroundWriter::~BackgroundWriter()
{
    waitForDone();
}

void BackgroundWriter::run(std::function<void()> job)
{
    StorageThread::instance().run(this, std::move(job));
}

void BackgroundWriter::waitForDone()
{
    StorageThread::instance().waitForDone(this);
}
