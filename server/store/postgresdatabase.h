// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESDATABASE_H
#define MIRELO_SERVER_POSTGRESDATABASE_H

#include "database.h"

#include <chrono>
#include <map>

struct pg_conn;

namespace mirelo::server {

/*! A connection to a PostgreSQL server through libpq. It waits for the server only until
 *  the deadline; a server that has not answered by then loses the connection, and so the
 *  transaction that was open on it. The next statement connects again.
 */
class PostgresDatabase : public Database
{
public:
    //! Connects with a libpq connection URI (postgresql://user@host:port/name). Throws StoreError.
    explicit PostgresDatabase(const std::string &url);
    ~PostgresDatabase() override;

    Engine engine() const override { return Engine::Postgres; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    //! With COPY, which takes a batch in one statement without a parameter per value.
    void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                    const Values &values) override;
    void beginWrite() override;
    void setDeadline(std::chrono::steady_clock::time_point until) override { deadline = until; }

    //! Receives the notifications of \a channel from now on (LISTEN). Throws StoreError.
    void listen(std::string_view channel);
    /*! Waits up to \a timeout for notifications, or until \a wakeFd becomes readable.
     *  Answers whether any arrived (taking them all). Throws StoreError when the
     *  connection is lost.
     */
    bool waitForNotifications(std::chrono::milliseconds timeout, int wakeFd);

private:
    struct Result;
    struct Parameters;
    void connect();
    void reconnectIfLost();
    Result run(std::string_view sql, const Values &values);
    Result attempt(std::string_view sql, const Values &values);
    //! Sends \a sql with \a values as a prepared statement (and a pending BEGIN before it).
    void sendPrepared(std::string_view sql, const Values &values);
    const std::string &preparedName(std::string_view sql);
    void streamRows(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row,
                    bool &rowsSeen);
    //! Sends what libpq holds and collects the statement's results.
    Result collect(std::string_view sql);
    void flush(std::string_view sql);
    //! collect(), for a statement that may have taken a pending BEGIN along.
    Result collectAfterBegin(std::string_view sql);
    //! Sends \a sql, a COPY FROM STDIN (with a pending BEGIN), and waits until the server takes the rows.
    void startCopy(const std::string &sql);
    //! The next result, or none when the statement's results are all read.
    Result nextResult(std::string_view sql);
    //! Waits for the socket to be ready for \a events, at most until the deadline.
    void await(short events);
    [[noreturn]] void abandon();
    void check(const Result &result, std::string_view sql);
    [[noreturn]] void fail(std::string_view what) const;

    const std::string url;
    pg_conn *connection = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool beginPending = false; //!< beginWrite() was called, and no statement has taken the BEGIN yet
    // Statement text -> name of its server-side prepared statement.
    std::map<std::string, std::string, std::less<>> statements;
};

} // namespace mirelo::server

#endif
