// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESDATABASE_H
#define MIRELO_SERVER_POSTGRESDATABASE_H

#include "database.h"

#include <chrono>
#include <map>

struct pg_conn;

namespace mirelo::server {

//! A connection to a PostgreSQL server through libpq.
class PostgresDatabase : public Database
{
public:
    //! Connects with a libpq connection URI (postgresql://user@host:port/name). Throws StoreError.
    explicit PostgresDatabase(const std::string &url);
    ~PostgresDatabase() override;

    Engine engine() const override { return Engine::Postgres; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    void beginWrite() override;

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
    Result run(std::string_view sql, const Values &values);
    Result attempt(std::string_view sql, const Values &values);
    const std::string &preparedName(std::string_view sql);
    void streamRows(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row,
                    bool &rowsSeen);
    void check(const Result &result, std::string_view sql);
    [[noreturn]] void fail(std::string_view what) const;

    pg_conn *connection = nullptr;
    // Statement text -> name of its server-side prepared statement.
    std::map<std::string, std::string, std::less<>> statements;
};

} // namespace mirelo::server

#endif
