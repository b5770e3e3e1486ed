// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "storagequeue_p.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Vantora {

class StorageThread
{
public:
    //! Never deleted: a queue made during static destruction still finds it.
    static StorageThread &instance()
    {
        static StorageThread *const thread = new StorageThread;
        return *thread;
    }

    void run(StorageQueue *queue, std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!queue->home) {
            lock.unlock();
            job();
            return;
        }
        // A thread being stopped finishes its jobs before another one starts.
        stopped.wait(lock, [this] { return !stopping; });
        if (!worker.joinable()) {
            // A plain function and pointer: the standard library's state for a thread run
            // on a type of this library would be exported with it, as a weak template instance.
            worker = std::thread(&StorageThread::serve, static_cast<void *>(this));
        }
        jobs.emplace_back(queue, std::move(job));
        ++queue->unfinished;
        // A thread at work takes the job when it is done with the one before.
        const bool wakeUp = sleeping;
        lock.unlock();
        if (wakeUp)
            wake.notify_one();
    }

    void waitForDone(StorageQueue *queue)
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [queue] { return queue->unfinished == 0; });
    }

    void addUser()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++users;
    }

    //! Joins the thread when the last thread that gave it work has ended.
    void removeUser()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (--users > 0 || !worker.joinable())
            return;
        stopping = true;
        lock.unlock();
        wake.notify_one();
        // Nobody else touches the worker while it stops.
        worker.join();
        lock.lock();
        stopping = false;
        lock.unlock();
        stopped.notify_all();
    }

    std::mutex mutex;

private:
    static void serve(void *thread) { static_cast<StorageThread *>(thread)->work(); }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            sleeping = true;
            wake.wait(lock, [this] { return !jobs.empty() || stopping; });
            sleeping = false;
            if (jobs.empty())
                return;
            auto [queue, job] = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            // The job's captures go before it counts as done: they may hold the last
            // reference to something its giver is waiting to delete.
            job = nullptr;
            lock.lock();
            if (--queue->unfinished == 0)
                idle.notify_all();
        }
    }

    std::condition_variable wake;
    std::condition_variable idle;
    std::condition_variable stopped;
    std::deque<std::pair<StorageQueue *, std::function<void()>>> jobs;
    std::thread worker;
    int users = 0;
    bool sleeping = false;
    bool stopping = false;
};

/*! The end of one thread that made queues: a thread_local object, destroyed when the
 *  thread ends or when it ends the process (before the static objects then).
 */
class ThreadEnd
{
public:
    //! Null once the calling thread's end has come.
    static ThreadEnd *current()
    {
        if (ended)
            return nullptr;
        thread_local ThreadEnd end;
        return &end;
    }

    ~ThreadEnd()
    {
        ended = true;
        StorageThread &thread = StorageThread::instance();
        std::vector<std::function<void()>> work;
        {
            const std::lock_guard<std::mutex> lock(thread.mutex);
            for (StorageQueue *queue : queues) {
                for (const auto &entry : queue->endWork)
                    work.push_back(entry.second);
            }
        }
        for (const auto &finish : work)
            finish();
        for (StorageQueue *queue : queues)
            thread.waitForDone(queue);
        {
            const std::lock_guard<std::mutex> lock(thread.mutex);
            for (StorageQueue *queue : queues)
                queue->home = nullptr;
            queues.clear();
        }
        thread.removeUser();
    }

    //! The live queues this thread made; guarded by the storage thread's lock.
    std::vector<StorageQueue *> queues;

private:
    ThreadEnd() { StorageThread::instance().addUser(); }

    static thread_local bool ended;
};

thread_local bool ThreadEnd::ended = false;

} // namespace Vantora

using namespace Vantora;

StorageQueue::StorageQueue()
{
    ThreadEnd *end = ThreadEnd::current();
    if (!end)
        return;
    const std::lock_guard<std::mutex> lock(StorageThread::instance().mutex);
    home = end;
    end->queues.push_back(this);
}

StorageQueue::~StorageQueue()
{
    waitForDone();
    const std::lock_guard<std::mutex> lock(StorageThread::instance().mutex);
    if (home)
        home->queues.erase(std::find(home->queues.begin(), home->queues.end(), this));
}

void StorageQueue::run(std::function<void()> job)
{
    StorageThread::instance().run(this, std::move(job));
}

void StorageQueue::waitForDone()
{
    StorageThread::instance().waitForDone(this);
}

void StorageQueue::atThreadEnd(const void *owner, std::function<void()> work)
{
    const std::lock_guard<std::mutex> lock(StorageThread::instance().mutex);
    endWork.emplace_back(owner, std::move(work));
}

void StorageQueue::forgetAtThreadEnd(const void *owner)
{
    const std::lock_guard<std::mutex> lock(StorageThread::instance().mutex);
    endWork.erase(
        std::remove_if(endWork.begin(), endWork.end(), [owner](const auto &entry) { return entry.first == owner; }),
        endWork.end());
}
