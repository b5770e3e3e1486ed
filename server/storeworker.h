// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_STOREWORKER_H
#define MIRELO_SERVER_STOREWORKER_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace mirelo::server {

class Store;

/*! What the server's store threads share: a thread with a store connection of its own,
 *  the mutex and condition that guard its work, and an orderly stop. A subclass calls
 *  start() at the end of its constructor and stop() first in its destructor, so that
 *  the thread never sees a half-built or half-destroyed object.
 */
class StoreWorker
{
public:
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

protected:
    explicit StoreWorker(std::unique_ptr<Store> store);
    virtual ~StoreWorker();

    void start();
    //! Sets stopping, wakes the thread and joins it.
    void stop();
    /*! The thread's loop, entered with \a lock held. It waits on wake for its work or for
     *  stopping, and returns when it has done what stopping leaves it to do.
     */
    virtual void run(std::unique_lock<std::mutex> &lock) = 0;

    Store &store() { return *ownStore; }

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

private:
    std::unique_ptr<Store> ownStore;
    std::thread thread;
};

} // namespace mirelo::server

#endif
