// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// store/sqlite/ holds the SQLite engine: one file in write-ahead-log mode, behind the store's
// database interface.

#ifndef MIRELO_SERVER_SQLITEDATABASE_H
#define MIRELO_SERVER_SQLITEDATABASE_H

#include "store/database.h"

#include <deque>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace mirelo::server {

/*! A connection to an SQLite file in write-ahead-log mode, synchronous on every commit. Its
 *  write transactions exclude each other, and each commits before the next is sent.
 */
class SqliteDatabase : public Database
{
public:
    /*! Opens the file at \a path; to write, it makes the file and its directory where missing.
     *  To read only, it writes nothing, not even the write-ahead log's files, and the file must
     *  exist. Throws StoreError.
     */
    explicit SqliteDatabase(const std::string &path, Access access = Access::ReadWrite);
    ~SqliteDatabase() override;

    std::string_view engineName() const override { return "SQLite"; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    //! One prepared row after the other.
    void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                    const Values &values) override;
    void beginWrite() override;
    void setDeadline(std::chrono::steady_clock::time_point until) override { deadline = until; }
    std::size_t writesInFlight() const override { return 1; }
    //! Commits at once: SQLite cannot go on while a commit runs.
    void sendWrite(const std::function<void()> &statements) override;
    void awaitWrite() override;
    std::string_view serialPrimaryKey() const override { return "INTEGER PRIMARY KEY"; }
    bool hasTable(std::string_view name) override;

private:
    struct StatementDeleter
    {
        void operator()(sqlite3_stmt *statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    void openReadOnly(const std::string &path);
    void openFile(const std::string &name, int flags, const std::string &path);
    sqlite3_stmt *prepared(std::string_view sql);
    void bind(sqlite3_stmt *statement, const Value *values, size_t count);
    void step(sqlite3_stmt *statement, std::string_view sql);
    [[noreturn]] void fail(std::string_view what) const;
    static int waitWhileBusy(void *self, int attempts);

    sqlite3 *db = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::chrono::steady_clock::time_point busySince;
    // Statements are prepared once per connection; the ingestion path runs the same few.
    std::map<std::string, Statement, std::less<>> statements;
    //! The failure of each write sent and not yet awaited, empty for one that committed.
    std::deque<std::string> sentWrites;
};

} // namespace mirelo::server

#endif
