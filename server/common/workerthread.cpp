// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "workerthread.h"

using namespace mirelo::server;

void WorkerThread::start()
{
    thread = std::thread([this] {
        std::unique_lock lock(mutex);
        run(lock);
    });
}

void WorkerThread::stop()
{
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // thread's test of stopping and its wait.
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    // False if start() never ran or the thread is already joined.
    if (thread.joinable())
        thread.join();
}
