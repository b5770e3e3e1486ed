// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgreslistener.h"

#include "ops/log.h"
#include "postgresdatabase.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <system_error>

using namespace mirelo::server;

PostgresListener::PostgresListener(std::string databaseUrl, std::string channelName, std::string changing,
                                   std::function<void()> onChange)
    : url(std::move(databaseUrl))
    , channel(std::move(channelName))
    , subject(std::move(changing))
    , changed(std::move(onChange))
{
    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot make the listener's pipe");
    thread = std::thread([this] { run(); });
}

PostgresListener::~PostgresListener()
{
    stopping = true;
    const char wake = 0;
    // The pipe is empty until now, so the one byte always fits.
    [[maybe_unused]] const auto written = ::write(wakePipe[1], &wake, 1);
    thread.join();
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
}

bool PostgresListener::pause(std::chrono::milliseconds timeout)
{
    pollfd wake{wakePipe[0], POLLIN, 0};
    ::poll(&wake, 1, int(timeout.count()));
    return !stopping;
}

void PostgresListener::run()
{
    std::string lastError;
    while (!stopping) {
        try {
            PostgresDatabase db(url);
            db.startListening(channel);
            if (!lastError.empty())
                logLine("database: listening for changes of " + subject + " again");
            lastError.clear();
            changed();
            while (!stopping) {
                // The timeout only bounds how long a connection lost without a word goes unnoticed.
                if (db.waitForNotifications(std::chrono::minutes(1), wakePipe[0]))
                    changed();
            }
        } catch (const StoreError &error) {
            // Until the database is back, those who wait for changes find them by polling.
            if (lastError != error.what())
                logLine("database: not listening for changes of " + subject + ": " + error.what());
            lastError = error.what();
            if (!pause(retryInterval))
                return;
        }
    }
}
