// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_STORETHREAD_H
#define MIRELO_SERVER_STORETHREAD_H

#include "common/workerthread.h"
#include "ops/outagelog.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace mirelo::server {

class Store;

/*! A thread with a store connection of its own that runs posted jobs in order, and a
 *  periodic task between them. Keeps slow reads away from the threads that answer requests.
 */
class StoreThread : private WorkerThread
{
public:
    using Job = std::function<void(Store &)>;

    StoreThread(std::unique_ptr<Store> store, std::chrono::milliseconds interval, Job periodic);
    //! Finishes the job that runs, drops the others and joins the thread.
    ~StoreThread() override;

    void post(Job job);
    //! Whether the periodic task has run through within \a time, or the thread started within it; from any thread.
    bool periodicSucceededWithin(std::chrono::steady_clock::duration time) const;

private:
    void run(std::unique_lock<std::mutex> &lock) override;
    void runPeriodic();

    std::unique_ptr<Store> store;
    const std::chrono::milliseconds interval;
    const Job periodic;
    std::deque<Job> jobs;
    OutageLog outages{"database", "database: reachable again"}; //!< of the periodic task
    std::atomic<std::chrono::steady_clock::rep> lastSuccess; //!< of the periodic task, or the start
};

} // namespace mirelo::server

#endif
