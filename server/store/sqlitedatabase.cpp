// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "sqlitedatabase.h"

#include <sqlite3.h>

#include <filesystem>

using namespace mirelo::server;

namespace {

class SqliteRow : public Row
{
public:
    explicit SqliteRow(sqlite3_stmt *statement)
        : statement(statement)
    {}
    std::string_view text(int column) const override
    {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        return data ? std::string_view(data, size_t(sqlite3_column_bytes(statement, column))) : std::string_view();
    }

private:
    sqlite3_stmt *statement;
};

} // namespace

void SqliteDatabase::StatementDeleter::operator()(sqlite3_stmt *statement) const
{
    sqlite3_finalize(statement);
}

SqliteDatabase::SqliteDatabase(const std::string &path, Mode mode)
{
    if (mode == Mode::ReadOnly) {
        openReadOnly(path);
        return;
    }
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
    // Another process (a management command, a second server) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 10000);
    // Larger pages take a report (a few KiB) in fewer write calls; applies to a new file only.
    execute("PRAGMA page_size=16384", {});
    query("PRAGMA journal_mode=WAL", {}, [](const Row &) {});
    execute("PRAGMA synchronous=FULL", {});
}

void SqliteDatabase::openReadOnly(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw StoreError("there is no database at " + path);
    // The name goes into a file: URI, where these characters have a meaning of their own.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#')
            uri += c == '%' ? "%25" : c == '?' ? "%3f" : "%23";
        else
            uri += c;
    }
    openFile(uri + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
    sqlite3_busy_timeout(db, 10000);
    try {
        query("SELECT COUNT(*) FROM sqlite_master", {}, [](const Row &) {});
    } catch (const StoreError &) {
        // A database in write-ahead-log mode needs its shared-memory file, which cannot be made
        // in a directory without write permission, as that of a backup is. No process uses the
        // file then (the one that did would have left the file), so it can be read as unchanging.
        if (sqlite3_errcode(db) != SQLITE_CANTOPEN && sqlite3_errcode(db) != SQLITE_READONLY)
            throw;
        statements.clear();
        sqlite3_close(db);
        db = nullptr;
        openFile(uri + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
    }
}

void SqliteDatabase::openFile(const std::string &name, int flags, const std::string &path)
{
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message =
            std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        db = nullptr;
        throw StoreError(message);
    }
}

SqliteDatabase::~SqliteDatabase()
{
    statements.clear();
    sqlite3_close(db);
}

void SqliteDatabase::fail(std::string_view what) const
{
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}

sqlite3_stmt *SqliteDatabase::prepared(std::string_view sql, const Values &values)
{
    auto found = statements.find(sql);
    if (found == statements.end()) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(std::string("cannot prepare ") + std::string(sql));
        found = statements.emplace(std::string(sql), Statement(statement)).first;
    }
    sqlite3_stmt *statement = found->second.get();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = int(i) + 1;
        const int status =
            std::holds_alternative<std::int64_t>(values[i])
                ? sqlite3_bind_int64(statement, index, std::get<std::int64_t>(values[i]))
                : sqlite3_bind_text64(statement, index, std::get<std::string_view>(values[i]).data(),
                                      std::get<std::string_view>(values[i]).size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (status != SQLITE_OK)
            fail("cannot bind a value");
    }
    return statement;
}

std::int64_t SqliteDatabase::execute(std::string_view sql, const Values &values)
{
    sqlite3_stmt *statement = prepared(sql, values);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {}
    sqlite3_reset(statement);
    if (status != SQLITE_DONE)
        fail(std::string(sql));
    return sqlite3_changes64(db);
}

void SqliteDatabase::query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row)
{
    sqlite3_stmt *statement = prepared(sql, values);
    const SqliteRow current(statement);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW)
        row(current);
    sqlite3_reset(statement);
    if (status != SQLITE_DONE)
        fail(std::string(sql));
}

void SqliteDatabase::beginWrite()
{
    // Taking the write lock at the start avoids a deadlock between two readers that both
    // want to write later.
    execute("BEGIN IMMEDIATE", {});
}
