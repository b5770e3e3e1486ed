// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_DATABASE_H
#define MIRELO_SERVER_DATABASE_H

#include <chrono>
#include <cstdint>
#include <functional>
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

/*! One connection to an SQL database, used by one thread at a time. Statements take their
 *  values only as bound parameters written $1, $2 ... (in order of first appearance), so
 *  the same statement text runs on every engine and no value ever becomes SQL.
 */
class Database
{
public:
    using Value = std::variant<std::int64_t, std::string_view>;
    using Values = std::vector<Value>;
    enum class Engine {
        Sqlite,
        Postgres
    };

    virtual ~Database() = default;

    virtual Engine engine() const = 0;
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
    /*! Inserts rows into \a table, the fastest way the engine has: \a values holds them
     *  one after the other, a value for each of \a columns. Throws StoreError.
     */
    virtual void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                            const Values &values) = 0;
    //! Starts a transaction that will write, waiting for other writers where the engine must.
    virtual void beginWrite() = 0;
    /*! Statements that have not finished by \a deadline fail with StoreError (and a
     *  transaction they were part of is not committed). time_point::max() waits as long
     *  as the engine's own limits allow.
     */
    virtual void setDeadline(std::chrono::steady_clock::time_point deadline) = 0;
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
            db.execute("COMMIT");
        } else {
            auto result = work();
            db.execute("COMMIT");
            return result;
        }
    } catch (...) {
        try {
            db.execute("ROLLBACK");
        } catch (const StoreError &) {
            // The connection may be gone; the transaction ends with it.
        }
        throw;
    }
}

} // namespace mirelo::server

#endif
