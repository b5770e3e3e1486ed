// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "storeworker.h"

#include "store/store.h"

using namespace mirelo::server;

// Runs a subclass's loop on its own thread, entered with the mutex held; stopping is set under
// that mutex, so a loop about to wait cannot miss the wake-up.
StoreWorker::StoreWorker(std::unique_ptr<Store> store)
    : ownStore(std::move(store))
{}

StoreWorker::~StoreWorker() = default;

void StoreWorker::start()
{
    thread = std::thread([this] {
        std::unique_lock lock(mutex);
        run(lock);
    });
}

void StoreWorker::stop()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}
