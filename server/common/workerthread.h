// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_WORKERTHREAD_H
#define MIRELO_SERVER_WORKERTHREAD_H

#include <condition_variable>
#include <mutex>
#include <thread>

namespace mirelo::server {

/*! The skeleton of the server's own threads (the writer, the store threads): one thread,
 *  the mutex and condition that guard its work, and an orderly stop. A subclass calls
 *  start() at the end of its constructor and stop() first in its destructor, so that the
 *  thread never sees a half-built or half-destroyed object.
 */
class WorkerThread
{
public:
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

protected:
    WorkerThread() = default;
    virtual ~WorkerThread() = default;

    void start();
    //! Sets stopping, wakes the thread and joins it.
    void stop();
    /*! The thread's loop, entered with \a lock held. It waits on wake for its work or for
     *  stopping, and returns when it has done what stopping leaves it to do.
     */
    virtual void run(std::unique_lock<std::mutex> &lock) = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

private:
    std::thread thread;
};

} // namespace mirelo::server

#endif
