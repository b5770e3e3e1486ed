// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESCONNECTION_H
#define MIRELO_SERVER_POSTGRESCONNECTION_H

#include "preparedstatements.h"
#include "store/database.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

struct pg_conn;
struct pg_result;

namespace mirelo::server {

struct PostgresResultDeleter
{
    void operator()(pg_result *result) const;
};
//! A result of libpq's, freed when it goes; null where there is none.
using PostgresResult = std::unique_ptr<pg_result, PostgresResultDeleter>;

//! One row of a result, valid while the result lives.
class PostgresRow : public Row
{
public:
    PostgresRow(const pg_result *result, int row)
        : result(result)
        , row(row)
    {}
    std::string_view text(int column) const override;

    //! Calls \a row for each row of \a result.
    static void forEach(const pg_result *result, const std::function<void(const Row &)> &row);

private:
    const pg_result *result;
    int row;
};

/*! One libpq connection to a PostgreSQL server, in non-blocking mode, and the statements
 *  prepared on its session. Every wait for the server ends at the deadline: a server that has
 *  not answered by then loses the connection, which makes it roll back what was open on it.
 *  Once closed or broken, the connection is made again by connectIfLost(), as a new session.
 *  Used by one thread at a time.
 */
class PostgresConnection
{
public:
    /*! Connects with a libpq connection URI (postgresql://user@host:port/name); \a setup, when
     *  not empty, runs at the start of every session. Throws StoreError.
     */
    explicit PostgresConnection(std::string url, std::string setup = {});
    ~PostgresConnection();

    PostgresConnection(const PostgresConnection &) = delete;
    PostgresConnection &operator=(const PostgresConnection &) = delete;

    //! libpq's handle, for the calls of the rooms that use it; null while closed.
    pg_conn *handle() const { return connection; }
    //! Closed by close() or the deadline, or never made: nothing is open on the server.
    bool isClosed() const { return !connection; }
    //! Open, but found dead: the server went away.
    bool isBroken() const;
    //! Open and well, with no transaction open on it.
    bool isIdle() const;
    //! Connects again where the connection is closed or broken. Throws StoreError.
    void connectIfLost();
    /*! A server that restarted since the last transaction has said goodbye on the socket:
     *  finds that out without waiting, and then connects again. Throws StoreError.
     */
    void reconnectIfClosedByServer();
    //! The server rolls back what has not committed, and the prepared statements end.
    void close();

    void setDeadline(std::chrono::steady_clock::time_point until) { deadline = until; }
    /*! Waits for the socket to be ready for \a events, until the deadline; past it, closes the
     *  connection and throws StoreError.
     */
    void await(short events);

    // Sending: each throws StoreError when libpq cannot take the command.

    //! \a sql by the simple protocol, which takes several statements and no values.
    void sendQuery(std::string_view sql);
    //! The preparing of \a sql under a new name, which it answers (and the cache does not know yet).
    std::string sendPreparation(std::string_view sql);
    void sendPrepared(const std::string &name, const Database::Values &values, std::string_view sql);
    //! Sends all that libpq holds, taking in what the server answers meanwhile.
    void flush(std::string_view what);

    // Receiving: each throws StoreError when the connection fails.

    //! The next result, or null when the statement's results are all read.
    PostgresResult nextResult(std::string_view what);
    //! Flushes, then reads one statement's results: throws the first failure, else answers the last.
    PostgresResult collect(std::string_view what);

    PreparedStatements &statements() { return prepared; }

    //! Throws StoreError with \a what and libpq's last error.
    [[noreturn]] void fail(std::string_view what) const;
    static bool succeeded(const pg_result *result);
    //! Throws StoreError unless \a result succeeded.
    static void check(const pg_result *result, std::string_view sql);
    //! The error message of \a result, without its line end.
    static std::string errorOf(const pg_result *result);
    //! The rows that the statement of \a result changed.
    static std::int64_t changedRows(const pg_result *result);

private:
    void connect();

    const std::string url;
    const std::string setup;
    pg_conn *connection = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    PreparedStatements prepared;
};

} // namespace mirelo::server

#endif
