// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgreslistener.h"

#include "ops/log.h"
#include "postgresconnection.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <system_error>

using namespace mirelo::server;

namespace {

void startListening(PostgresConnection &connection, const std::string &channel)
{
    const std::unique_ptr<char, decltype(&PQfreemem)> quoted(
        PQescapeIdentifier(connection.handle(), channel.data(), channel.size()), &PQfreemem);
    if (!quoted)
        connection.fail("cannot quote the channel name");
    const std::string listen = "LISTEN " + std::string(quoted.get());
    connection.sendQuery(listen);
    connection.collect(listen);
}

/*! Waits up to \a timeout for notifications, or until \a wakeFd becomes readable. Answers
 *  whether any arrived (taking them all). Throws StoreError when the connection is lost.
 */
bool waitForNotifications(PostgresConnection &connection, std::chrono::milliseconds timeout, int wakeFd)
{
    const auto takeAll = [&] {
        bool any = false;
        while (PGnotify *notification = PQnotifies(connection.handle())) {
            PQfreemem(notification);
            any = true;
        }
        return any;
    };
    // Notifications read along with an earlier result wait in libpq already.
    if (takeAll())
        return true;
    pollfd watched[2] = {{PQsocket(connection.handle()), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (watched[0].fd < 0)
        connection.fail("no connection");
    if (::poll(watched, 2, int(timeout.count())) <= 0 || !(watched[0].revents & (POLLIN | POLLERR | POLLHUP)))
        return false;
    if (!PQconsumeInput(connection.handle()))
        connection.fail("the connection to PostgreSQL is lost");
    return takeAll();
}

} // namespace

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
            PostgresConnection connection(url);
            startListening(connection, channel);
            if (!lastError.empty())
                logLine("database: listening for changes of " + subject + " again");
            lastError.clear();
            changed();
            while (!stopping) {
                // The timeout only bounds how long a connection lost without a word goes unnoticed.
                if (waitForNotifications(connection, std::chrono::minutes(1), wakePipe[0]))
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
