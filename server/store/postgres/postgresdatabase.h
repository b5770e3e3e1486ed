// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESDATABASE_H
#define MIRELO_SERVER_POSTGRESDATABASE_H

#include "postgrespartitions.h"
#include "store/database.h"

#include <chrono>
#include <cstdint>
#include <deque>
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
    /*! Connects with a libpq connection URI (postgresql://user@host:port/name); to read only,
     *  every transaction of the session is read-only. Throws StoreError.
     */
    explicit PostgresDatabase(const std::string &url, Access access = Access::ReadWrite);
    ~PostgresDatabase() override;

    std::string_view engineName() const override { return "PostgreSQL"; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    //! With COPY, which takes a batch in one statement without a parameter per value.
    void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                    const Values &values) override;
    void executeLater(std::string_view sql, const Values &values) override;
    void beginWrite() override;
    void commit() override;
    void rollback() override;
    void setDeadline(std::chrono::steady_clock::time_point until) override { deadline = until; }
    //! The server runs one while the next is sent, so that it never waits for this side.
    std::size_t writesInFlight() const override { return 2; }
    //! In libpq's pipeline mode (see beginPipelined()).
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

    /*! Opens a write transaction that goes out without waiting for the server (libpq's
     *  pipeline mode): executeLater() and insertRows() send their statements and go on,
     *  execute() and query() wait for their own answer only. commitPipelined() sends its
     *  end, and awaitPipelined() waits for it. Several can be in flight: the server runs
     *  them one after the other, each a transaction of its own that commits or stores
     *  nothing, so it is never idle waiting for this side.
     */
    void beginPipelined();
    //! Sends the commit of the open pipelined transaction; a failure shows at its await.
    void commitPipelined();
    //! Ends the open pipelined transaction without storing it; its await throws \a failure.
    void abortPipelined(const std::string &failure);
    //! Waits for the end of the oldest pipelined transaction in flight; throws StoreError when it stored nothing.
    void awaitPipelined();

    //! Receives the notifications of \a channel from now on (LISTEN). Throws StoreError.
    void startListening(std::string_view channel);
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
    //! Sends \a sql as a prepared statement of the open pipelined transaction.
    void sendInPipeline(std::string_view sql, const Values &values);
    //! Sends \a sql in the open pipelined transaction and reads what is in flight up to its result.
    Result runInPipeline(std::string_view sql, const Values &values);
    //! Reads the results of the first command in flight.
    void readAwaited();
    //! Reads all that is in flight and leaves pipeline mode, for a statement outside it.
    void finishPipeline();
    //! The connection is lost or out of step: what is in flight fails with \a why.
    void dropPipeline(const std::string &why);
    void checkIdleConnection();
    //! Sends the preparing of \a sql under a new name, and answers the name.
    std::string sendPreparation(std::string_view sql);
    [[noreturn]] void abandon();
    void check(const Result &result, std::string_view sql);
    [[noreturn]] void fail(std::string_view what) const;

    //! A write of sendWrite() until its await.
    struct SentWrite
    {
        bool pipelined = false; //!< else it has ended, with this failure if any
        std::string failure;
        std::vector<PostgresPartitions::Month> made;
    };

    const std::string url;
    const bool readOnly;
    pg_conn *connection = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    bool beginPending = false; //!< beginWrite() was called, and no statement has taken the BEGIN yet
    // Statement text -> name of its server-side prepared statement.
    std::map<std::string, std::string, std::less<>> statements;
    std::uint64_t statementsPrepared = 0; //!< names them, so that a name is never taken twice
    //! The texts of insertRows()'s grouped INSERTs, by head and number of rows.
    std::map<std::pair<std::string, std::size_t>, std::string> insertTexts;
    /*! Statement name -> the pipelined transaction that prepares it, until its answer is
     *  read: a transaction that fails before skips its preparing, so no other relies on it.
     */
    std::map<std::string, std::size_t> unconfirmed;

    //! A pipelined transaction, from its begin until its await.
    struct Transaction
    {
        std::string failure; //!< the first, when it stores nothing
        bool ended = false; //!< its end has been read (or it failed before)
    };
    //! A command in flight whose results are still to be read, of the last transaction sent then.
    struct Awaited
    {
        enum class Kind {
            Statement,
            Prepare, //!< of \a name: if it fails, the statement does not exist
            Sync, //!< the end of the transaction
        } kind;
        std::string name;
    };
    std::deque<Transaction> transactions; //!< oldest first; the last is open while transactionOpen
    std::deque<std::pair<Awaited, std::size_t>> awaited; //!< with the index of its transaction among those sent
    std::size_t transactionsAwaited = 0; //!< sent and already awaited, which the indexes above count too
    bool transactionOpen = false;
    std::deque<SentWrite> sentWrites;
    PostgresPartitions partitions{*this};
};

} // namespace mirelo::server

#endif
