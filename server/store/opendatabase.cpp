// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "opendatabase.h"

#include "common/helpers.h"
#include "store/postgres/postgresdatabase.h"
#include "store/sqlite/sqlitedatabase.h"

using namespace mirelo::server;

// Picks the engine by the URL's scheme and gives the caller ownership of the new database. SQLite
// gets the bare file path, PostgreSQL the whole URL, and any other scheme ends in StoreError.
std::unique_ptr<Database> mirelo::server::openDatabase(const std::string &url, Database::Access access)
{
    constexpr std::string_view sqlite = "sqlite://";
    if (startsWith(url, sqlite)) {
        const std::string path = url.substr(sqlite.size());
        if (path.empty() || path.front() != '/')
            throw StoreError("an SQLite URL names an absolute path, as in sqlite:///var/lib/reports.db");
        return std::make_unique<SqliteDatabase>(path, access);
    }
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://"))
        return std::make_unique<PostgresDatabase>(url, access);
    throw StoreError("unknown database URL \"" + url
                     + "\": use sqlite:///path/to/file.db or postgresql://user@host:port/name");
}
