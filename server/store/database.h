// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_DATABASE_H
#define MIRELO_SERVER_DATABASE_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirelo::server {

//! A failure of the database: connection lost, statement refused, disk full.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! One result row; the texts are valid only while the row callback runs.
class Row
{
public:
    virtual ~Row() = default;
    virtual std::string_view text(int column) const = 0;
    std::int64_t integer(int column) const;
};

//! Listens for the changes of a channel until it is destroyed; see Database::listen().
class ChangeListener
{
public:
    virtual ~ChangeListener() = default;
};

/*! One connection to an SQL database, used by one thread at a time: the statements and write
 *  transactions of the store, and what each engine does its own way behind the same calls
 *  (where it keeps the reports, how many writes it keeps in flight, how other processes hear
 *  of a change). Statements take their values only as bound parameters written $1, $2 ...
 *  (in order of first appearance), so the same statement text runs on every engine and no
 *  value ever becomes SQL.
 */
class Database
{
public:
    using Value = std::variant<std::int64_t, std::string_view>;
    using Values = std::vector<Value>;
    enum class Access {
        ReadWrite, //!< creates the database where it is missing
        ReadOnly, //!< writes nothing; the database must exist
    };

    virtual ~Database() = default;

    //! The engine's name as the log shows it: "SQLite", "PostgreSQL".
    virtual std::string_view engineName() const = 0;

    // Statements.

    //! Runs one statement and answers how many rows it changed. Throws StoreError.
    virtual std::int64_t execute(std::string_view sql, const Values &values = {}) = 0;
    /*! Runs one statement of a write transaction whose changed rows no one counts. An engine
     *  may send it and go on: its failure then shows at a later statement of the transaction,
     *  at the latest at its commit. Throws StoreError.
     */
    virtual void executeLater(std::string_view sql, const Values &values) { execute(sql, values); }
    /*! Runs one query and calls \a row for each result row as it arrives, so that no result is
     *  held whole; \a row must not run statements of its own on this connection. Throws StoreError.
     */
    virtual void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) = 0;
    /*! Inserts rows into \a table: \a values holds them one after the other, a value for each
     *  of \a columns. Throws StoreError.
     */
    virtual void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                            const Values &values) = 0;

    // Write transactions (see inWriteTransaction()).

    //! Starts a transaction that will write, waiting for other writers where the engine must.
    virtual void beginWrite() = 0;
    //! Commits the write transaction; when it throws StoreError, nothing of it is stored.
    virtual void commit();
    virtual void rollback();
    /*! Statements that have not finished by \a deadline fail with StoreError (and a
     *  transaction they were part of is not committed). time_point::max() waits as long
     *  as the engine's own limits allow.
     */
    virtual void setDeadline(std::chrono::steady_clock::time_point deadline) = 0;
    //! How many writes sendWrite() may keep in flight at once; 1 where each commits before the next.
    virtual std::size_t writesInFlight() const = 0;
    /*! Runs \a statements as one write transaction, which stores all of them or nothing, and
     *  returns before its commit has ended where the engine can go on meanwhile: PostgreSQL
     *  runs it behind those sent before, while the caller prepares the next. Each is awaited
     *  with awaitWrite(), in the order sent.
     */
    virtual void sendWrite(const std::function<void()> &statements) = 0;
    //! Waits for the oldest write sent; throws StoreError when it stored nothing.
    virtual void awaitWrite() = 0;

    // The schema, which migrations.h brings up to date.

    //! The type of a row id: an integer primary key that the engine assigns in ascending order.
    virtual std::string_view serialPrimaryKey() const = 0;
    virtual bool hasTable(std::string_view name) = 0;
    /*! In the migration's write transaction: makes servers that migrate the same database at
     *  the same time wait for this one, where write transactions do not exclude each other.
     */
    virtual void lockSchema();
    //! The engine's own statements of schema step \a step (0 is the first), run after the step's common ones.
    virtual std::vector<std::string_view> ownSchemaStep(std::size_t step) const;

    // Where the table of reports keeps its rows.

    /*! In the open write transaction: makes sure that a report which arrived at \a time (ms
     *  since the epoch) can be inserted; PostgreSQL makes the partition of its month.
     */
    virtual void placeReportAt(std::int64_t time);
    //! The same ahead of time, in a write transaction of its own, so that no writer waits for it.
    virtual void prepareForReportsAt(std::int64_t time);
    /*! Removes, the engine's own fast way and without holding up the writers, what it can of
     *  the reports that arrived before \a time, and answers how many: PostgreSQL drops the
     *  months wholly before it. The store deletes the rest.
     */
    virtual std::int64_t dropReportsBefore(std::int64_t time);

    // Changes that other connections hear of.

    //! Tells the listeners of \a channel of a change, when the open write transaction commits.
    virtual void notify(std::string_view channel);
    /*! Calls \a changed, on a thread of its own, whenever a change of \a channel is committed,
     *  until the answer is destroyed; also once it listens, and again after each reconnection,
     *  as changes may have passed unnoticed meanwhile. \a subject names what changes in the
     *  log ("the offers"). Answers null where the engine cannot tell: its readers poll.
     *  Unlike the other calls it may come from any thread, as it connects on its own.
     */
    virtual std::unique_ptr<ChangeListener> listen(std::string_view channel, std::string_view subject,
                                                   std::function<void()> changed);
};

//! The names of \a columns as an SQL list: "a, b, c".
std::string columnList(const std::vector<std::string_view> &columns);
//! The parameters of \a rows rows of \a columns values each, numbered on: "($1, $2), ($3, $4)".
std::string rowParameters(std::size_t columns, std::size_t rows);

/*! Runs \a work in a write transaction and commits it; rolls back and rethrows when the
 *  work or the commit fails.
 */
template<typename Work>
auto inWriteTransaction(Database &db, Work &&work)
{
    db.beginWrite();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            db.commit();
        } else {
            auto result = work();
            db.commit();
            return result;
        }
    } catch (...) {
        try {
            db.rollback();
        } catch (const StoreError &) {
            // The connection may be gone; the transaction ends with it.
        }
        throw;
    }
}

} // namespace mirelo::server

#endif
