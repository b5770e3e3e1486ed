// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OFFERSWATCHER_H
#define MIRELO_SERVER_OFFERSWATCHER_H

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace mirelo::server {

/*! Calls back whenever any process changes the products or surveys of a PostgreSQL
 *  database, through a connection of its own that LISTENs for the store's notifications.
 *  Calls back also once it is listening, and again after each reconnection, since changes
 *  may have passed unnoticed before. A lost connection is retried every retryInterval.
 */
class OffersWatcher
{
public:
    static constexpr std::chrono::seconds retryInterval{1};

    //! Starts watching the database at \a url; \a changed runs on the watcher's thread.
    OffersWatcher(std::string url, std::function<void()> changed);
    //! Stops the thread at once, also while it waits.
    ~OffersWatcher();

    OffersWatcher(const OffersWatcher &) = delete;
    OffersWatcher &operator=(const OffersWatcher &) = delete;

private:
    void run();
    //! Waits up to \a timeout; false once stopping.
    bool pause(std::chrono::milliseconds timeout);

    const std::string url;
    const std::function<void()> changed;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace mirelo::server

#endif
