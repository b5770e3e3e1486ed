// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "migrations.h"

#include "database.h"

#include <string>
#include <vector>

using namespace mirelo::server;

namespace {

// Each step takes the schema from the previous version to its own; steps are never
// changed once released, only added. "{serial}" stands for an engine's row-id column.
const std::vector<std::vector<const char *>> steps = {
    {
        "CREATE TABLE products (id TEXT PRIMARY KEY)",
        "CREATE TABLE surveys (uuid TEXT PRIMARY KEY, product TEXT NOT NULL, url TEXT NOT NULL,"
        " target TEXT NOT NULL, active INTEGER NOT NULL, created_at BIGINT NOT NULL)",
        "CREATE INDEX surveys_by_product ON surveys (product)",
        "CREATE TABLE reports (id {serial}, product TEXT NOT NULL, received_at BIGINT NOT NULL, data TEXT NOT NULL)",
        "CREATE INDEX reports_by_product_and_time ON reports (product, received_at)",
        "CREATE INDEX reports_by_time ON reports (received_at)",
        // Bumped with every change of products or surveys, so that servers notice it cheaply.
        "CREATE TABLE offers_version (version BIGINT NOT NULL)",
        "INSERT INTO offers_version (version) VALUES (1)",
    },
};

std::string forEngine(std::string sql, Database::Engine engine)
{
    const std::string placeholder = "{serial}";
    const auto at = sql.find(placeholder);
    if (at != std::string::npos)
        sql.replace(at, placeholder.size(),
                    engine == Database::Engine::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY");
    return sql;
}

int storedVersion(Database &db)
{
    int version = 0;
    db.query("SELECT version FROM schema_version", {}, [&](const Row &row) { version = int(row.integer(0)); });
    return version;
}

void checkNotNewer(int version)
{
    if (version > currentSchemaVersion())
        throw StoreError("the database has schema version " + std::to_string(version) + ", newer than this program's "
                         + std::to_string(currentSchemaVersion()));
}

} // namespace

int mirelo::server::currentSchemaVersion()
{
    return int(steps.size());
}

void mirelo::server::migrate(Database &db)
{
    inWriteTransaction(db, [&] {
        if (db.engine() == Database::Engine::Postgres)
            db.query("SELECT pg_advisory_xact_lock(7262011)", {}, [](const Row &) {});
        db.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int version = storedVersion(db);
        checkNotNewer(version);
        if (version == currentSchemaVersion())
            return;
        for (; version < currentSchemaVersion(); ++version) {
            for (const char *statement : steps[size_t(version)])
                db.execute(forEngine(statement, db.engine()));
        }
        db.execute("DELETE FROM schema_version");
        db.execute("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t(version)});
    });
}

void mirelo::server::checkReadable(Database &db)
{
    const char *versionTable =
        db.engine() == Database::Engine::Sqlite
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'"
            : "SELECT COUNT(*) FROM information_schema.tables"
              " WHERE table_schema = current_schema() AND table_name = 'schema_version'";
    std::int64_t tables = 0;
    db.query(versionTable, {}, [&](const Row &row) { tables = row.integer(0); });
    if (tables == 0 || storedVersion(db) == 0)
        throw StoreError("the database holds no data of mirelo-server yet");
    checkNotNewer(storedVersion(db));
}
