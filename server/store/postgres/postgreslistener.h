// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESLISTENER_H
#define MIRELO_SERVER_POSTGRESLISTENER_H

#include "store/database.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace mirelo::server {

/*! Calls back whenever any process notifies a channel of a PostgreSQL database, through a
 *  connection of its own that LISTENs on it. Calls back also once it is listening, and again
 *  after each reconnection, since changes may have passed unnoticed before. A lost
 *  connection is retried every retryInterval.
 */
class PostgresListener : public ChangeListener
{
public:
    static constexpr std::chrono::seconds retryInterval{1};

    /*! Starts listening on \a channel of the database at \a url; \a changed runs on the
     *  listener's thread. \a subject names what changes, in the log.
     */
    PostgresListener(std::string url, std::string channel, std::string subject, std::function<void()> changed);
    //! Stops the thread at once, also while it waits.
    ~PostgresListener() override;

    PostgresListener(const PostgresListener &) = delete;
    PostgresListener &operator=(const PostgresListener &) = delete;

private:
    void run();
    //! Waits up to \a timeout; false once stopping.
    bool pause(std::chrono::milliseconds timeout);

    const std::string url;
    const std::string channel;
    const std::string subject;
    const std::function<void()> changed;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace mirelo::server

#endif
