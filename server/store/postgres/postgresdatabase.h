// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// store/postgres/ holds the PostgreSQL engine, a room per job: the connection and its prepared
// statements, the pipeline that keeps write transactions in flight, the monthly partitions of
// the reports, and the listener of changes, which this database wires behind its interface.

#ifndef MIRELO_SERVER_POSTGRESDATABASE_H
#define MIRELO_SERVER_POSTGRESDATABASE_H

#include "postgresconnection.h"
#include "postgrespartitions.h"
#include "postgrespipeline.h"
#include "store/database.h"

#include <chrono>
#include <cstdint>
#include <deque>

namespace mirelo::server {

/*! A connection to a PostgreSQL server through libpq. It waits for the server only until
 *  the deadline; a server that has not answered by then loses the connection, and so the
 *  transaction that was open on it. The next statement connects again. Statements run in
 *  plain round trips, or in the pipeline while a write of sendWrite() is open.
 */
class PostgresDatabase : public Database
{
public:
    /*! Connects with a libpq connection URI (postgresql://user@host:port/name); to read only,
     *  every transaction of the session is read-only. Throws StoreError.
     */
    explicit PostgresDatabase(const std::string &url, Access access = Access::ReadWrite);

    std::string_view engineName() const override { return "PostgreSQL"; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    //! In INSERTs of up to 256 rows, so that few statement texts are prepared.
    void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                    const Values &values) override;
    void executeLater(std::string_view sql, const Values &values) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    void setDeadline(std::chrono::steady_clock::time_point until) override { connection.setDeadline(until); }
    //! The server runs one while the next is sent, so that it never waits for this side.
    std::size_t writesInFlight() const override { return 2; }
    //! In the pipeline (see PostgresPipeline).
    void sendWrite(const std::function<void()> &statements) override;
    void awaitWrite() override;
    std::string_view serialPrimaryKey() const override { return "BIGSERIAL PRIMARY KEY"; }
    bool hasTable(std::string_view name) override;
    void lockSchema() override;
    std::vector<std::string_view> ownSchemaStep(std::size_t step) const override;
    void placeReportAt(std::int64_t time) override;
    void prepareForReportsAt(std::int64_t time) override;
    std::int64_t dropReportsBefore(std::int64_t time) override;
    void notify(std::string_view channel) override;
    //! Through a connection of its own, which LISTENs (see PostgresListener).
    std::unique_ptr<ChangeListener> listen(std::string_view channel, std::string_view subject,
                                           std::function<void()> changed) override;

private:
    //! A write of sendWrite() until its await.
    struct SentWrite
    {
        bool pipelined = false; //!< else it has ended, with this failure if any
        std::string failure;
        std::vector<PostgresPartitions::Month> made;
    };

    //! One statement in a round trip of its own, tried again where it found the connection dead.
    PostgresResult run(std::string_view sql, const Values &values);
    PostgresResult attempt(std::string_view sql, const Values &values);
    //! Sends \a sql with \a values as a prepared statement.
    void sendPrepared(std::string_view sql, const Values &values);
    const std::string &preparedName(std::string_view sql);
    void streamRows(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row,
                    bool &rowsSeen);
    //! Whether a statement that failed on a dead connection may be tried once more.
    bool mayTryAgain(bool wasOutsideTransaction) const;

    const std::string url;
    PostgresConnection connection;
    PostgresPipeline pipeline{connection};
    PostgresPartitions partitions{*this};
    std::deque<SentWrite> sentWrites;
};

} // namespace mirelo::server

#endif
