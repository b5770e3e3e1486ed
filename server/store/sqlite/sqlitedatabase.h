// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SQLITEDATABASE_H
#define MIRELO_SERVER_SQLITEDATABASE_H

#include "store/database.h"

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace mirelo::server {

//! A connection to an SQLite file in write-ahead-log mode, synchronous on every commit.
class SqliteDatabase : public Database
{
public:
    enum class Mode {
        ReadWrite, //!< creates the file and its directory where missing
        ReadOnly, //!< writes nothing, not even the write-ahead log's files; the file must exist
    };

    //! Opens the file at \a path. Throws StoreError.
    explicit SqliteDatabase(const std::string &path, Mode mode = Mode::ReadWrite);
    ~SqliteDatabase() override;

    Engine engine() const override { return Engine::Sqlite; }
    std::int64_t execute(std::string_view sql, const Values &values) override;
    void query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row) override;
    void insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                    const Values &values) override;
    void beginWrite() override;
    void setDeadline(std::chrono::steady_clock::time_point until) override { deadline = until; }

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
};

} // namespace mirelo::server

#endif
