// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_STORETHREAD_H
#define MIRELO_SERVER_STORETHREAD_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mirelo::server {

class Store;

/*! A thread with a store connection of its own that runs posted jobs in order, and a
 *  periodic task between them. Keeps slow reads away from the threads that answer requests.
 */
class StoreThread
{
public:
    using Job = std::function<void(Store &)>;

    StoreThread(std::unique_ptr<Store> store, std::chrono::milliseconds interval, Job periodic);
    //! Finishes the job that runs, drops the others and joins the thread.
    ~StoreThread();

    void post(Job job);

private:
    void run();

    std::unique_ptr<Store> store;
    const std::chrono::milliseconds interval;
    const Job periodic;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::string lastError; //!< of the periodic task, touched by the thread only
    std::thread thread;
};

} // namespace mirelo::server

#endif
