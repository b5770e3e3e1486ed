// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "sqlitedatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using namespace mirelo::server;

namespace {

// Another process (a management command, a second server) may hold the write lock for a moment.
constexpr std::chrono::seconds busyPatience(10);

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

SqliteDatabase::SqliteDatabase(const std::string &path, Access access)
{
    if (access == Access::ReadOnly) {
        openReadOnly(path);
        return;
    }
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ignored);
    openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
    // Another process (a management command, a second server) may hold the write lock for a moment.
    sqlite3_busy_handler(db, &SqliteDatabase::waitWhileBusy, this);
    // Larger pages take a report (a few KiB) in fewer write calls; applies to a new file only.
    execute("PRAGMA page_size=16384", {});
    query("PRAGMA journal_mode=WAL", {}, [](const Row &) {});
    execute("PRAGMA synchronous=FULL", {});
    // The default cache (2 MiB) holds too few pages of the growing tables for a commit of
    // many reports, which then reads pages back from the log.
    execute("PRAGMA cache_size=-16384", {});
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
    sqlite3_busy_handler(db, &SqliteDatabase::waitWhileBusy, this);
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

sqlite3_stmt *SqliteDatabase::prepared(std::string_view sql)
{
    auto found = statements.find(sql);
    if (found == statements.end()) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            fail(std::string("cannot prepare ") + std::string(sql));
        found = statements.emplace(std::string(sql), Statement(statement)).first;
    }
    return found->second.get();
}

void SqliteDatabase::bind(sqlite3_stmt *statement, const Value *values, size_t count)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // Texts are bound without a copy: the statement runs to its end while the caller's
    // values live, and is reset before the call that bound them returns.
    for (size_t i = 0; i < count; ++i) {
        const int index = int(i) + 1;
        const int status =
            std::holds_alternative<std::int64_t>(values[i])
                ? sqlite3_bind_int64(statement, index, std::get<std::int64_t>(values[i]))
                : sqlite3_bind_text64(statement, index, std::get<std::string_view>(values[i]).data(),
                                      std::get<std::string_view>(values[i]).size(), SQLITE_STATIC, SQLITE_UTF8);
        if (status != SQLITE_OK)
            fail("cannot bind a value");
    }
}

void SqliteDatabase::step(sqlite3_stmt *statement, std::string_view sql)
{
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW) {}
    sqlite3_reset(statement);
    if (status != SQLITE_DONE)
        fail(std::string(sql));
}

std::int64_t SqliteDatabase::execute(std::string_view sql, const Values &values)
{
    sqlite3_stmt *statement = prepared(sql);
    bind(statement, values.data(), values.size());
    step(statement, sql);
    return sqlite3_changes64(db);
}

void SqliteDatabase::insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                                const Values &values)
{
    // One row per statement: a statement of many rows keeps a journal of its own, which
    // spills into a temporary file (made and deleted at each commit) past 64 KiB.
    const std::string sql = "INSERT INTO " + std::string(table) + " (" + columnList(columns) + ") VALUES "
                            + rowParameters(columns.size(), 1);
    sqlite3_stmt *statement = prepared(sql);
    for (size_t first = 0; first + columns.size() <= values.size(); first += columns.size()) {
        bind(statement, values.data() + first, columns.size());
        step(statement, sql);
    }
}

void SqliteDatabase::query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row)
{
    sqlite3_stmt *statement = prepared(sql);
    bind(statement, values.data(), values.size());
    const SqliteRow current(statement);
    int status;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW)
        row(current);
    sqlite3_reset(statement);
    if (status != SQLITE_DONE)
        fail(std::string(sql));
}

int SqliteDatabase::waitWhileBusy(void *self, int attempts)
{
    auto *database = static_cast<SqliteDatabase *>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0)
        database->busySince = now;
    const auto limit = std::min(database->deadline, database->busySince + busyPatience);
    if (now >= limit)
        return 0;
    // Short waits first: the lock is mostly held for one commit.
    const std::chrono::steady_clock::duration pause = std::chrono::milliseconds(attempts < 6 ? 1 << attempts : 50);
    std::this_thread::sleep_for(std::min(pause, limit - now));
    return 1;
}

void SqliteDatabase::beginWrite()
{
    // Taking the write lock at the start avoids a deadlock between two readers that both
    // want to write later.
    execute("BEGIN IMMEDIATE", {});
}

void SqliteDatabase::sendWrite(const std::function<void()> &statements)
{
    std::string failure;
    try {
        inWriteTransaction(*this, statements);
    } catch (const StoreError &error) {
        failure = error.what();
    }
    sentWrites.push_back(std::move(failure));
}

void SqliteDatabase::awaitWrite()
{
    const std::string failure = std::move(sentWrites.front());
    sentWrites.pop_front();
    if (!failure.empty())
        throw StoreError(failure);
}

bool SqliteDatabase::hasTable(std::string_view name)
{
    bool found = false;
    query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1", {name}, [&](const Row &) { found = true; });
    return found;
}
