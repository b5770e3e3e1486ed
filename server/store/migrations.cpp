// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "migrations.h"

#include "database.h"
#include "rollups.h"

#include <string>
#include <vector>

using namespace mirelo::server;

namespace {

struct Step
{
    std::vector<const char *> statements;
    //! Runs last, for what SQL alone cannot do.
    void (*fill)(Database &);
};

// Each step takes the schema from the previous version to its own, with the engine's own
// statements of that step (Database::ownSchemaStep()); steps are never changed once
// released, only added. "{serial}" stands for the engine's row-id column.
const std::vector<Step> steps = {
    {{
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
     nullptr},
    // The dashboard's daily counts, kept with the reports (see rollups.h); the reports
    // stored so far are counted once here.
    {{
         "CREATE TABLE rollup_days (product TEXT NOT NULL, day BIGINT NOT NULL, reports BIGINT NOT NULL,"
         " reports_with_other_sources BIGINT NOT NULL, PRIMARY KEY (product, day))",
         "CREATE TABLE rollup_sources (product TEXT NOT NULL, day BIGINT NOT NULL, source TEXT NOT NULL,"
         " reports BIGINT NOT NULL, reports_with_other_values BIGINT NOT NULL, PRIMARY KEY (product, day, source))",
         "CREATE INDEX rollup_sources_by_source ON rollup_sources (product, source)",
         "CREATE TABLE rollup_values (product TEXT NOT NULL, source TEXT NOT NULL, day BIGINT NOT NULL,"
         " value TEXT NOT NULL, reports BIGINT NOT NULL, PRIMARY KEY (product, source, day, value))",
     },
     &fillRollupsFromReports},
    // The engines' own step: PostgreSQL moves its reports into monthly partitions.
    {{}, nullptr},
};

std::string forEngine(std::string sql, const Database &db)
{
    const std::string placeholder = "{serial}";
    const auto at = sql.find(placeholder);
    if (at != std::string::npos)
        sql.replace(at, placeholder.size(), db.serialPrimaryKey());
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
        db.lockSchema();
        db.execute("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int version = storedVersion(db);
        checkNotNewer(version);
        if (version == currentSchemaVersion())
            return;
        for (; version < currentSchemaVersion(); ++version) {
            const Step &step = steps[size_t(version)];
            for (const char *statement : step.statements)
                db.execute(forEngine(statement, db));
            for (const std::string_view statement : db.ownSchemaStep(size_t(version)))
                db.execute(statement);
            if (step.fill)
                step.fill(db);
        }
        db.execute("DELETE FROM schema_version");
        db.execute("INSERT INTO schema_version (version) VALUES ($1)", {std::int64_t(version)});
    });
}

void mirelo::server::checkReadable(Database &db)
{
    if (!db.hasTable("schema_version") || storedVersion(db) == 0)
        throw StoreError("the database holds no data of mirelo-server yet");
    checkNotNewer(storedVersion(db));
}
