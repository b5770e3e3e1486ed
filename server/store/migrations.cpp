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
    //! Run on PostgreSQL only, after the statements.
    std::vector<const char *> postgresOnly;
    //! Runs last, for what SQL alone cannot do.
    void (*fill)(Database &);
};

// Each step takes the schema from the previous version to its own; steps are never
// changed once released, only added. "{serial}" stands for an engine's row-id column.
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
     {},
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
     {},
     &fillRollupsFromReports},
    // On PostgreSQL reports live in monthly partitions (of their arrival, in UTC), so that
    // retention drops whole months instead of deleting their rows one by one.
    {{},
     {
         "ALTER TABLE reports RENAME TO reports_unpartitioned",
         "ALTER TABLE reports_unpartitioned RENAME CONSTRAINT reports_pkey TO reports_unpartitioned_pkey",
         "DROP INDEX IF EXISTS reports_by_product_and_time",
         "DROP INDEX IF EXISTS reports_by_time",
         "ALTER SEQUENCE reports_id_seq OWNED BY NONE",
         "CREATE TABLE reports (id BIGINT NOT NULL DEFAULT nextval('reports_id_seq'), product TEXT NOT NULL,"
         " received_at BIGINT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (id, received_at))"
         " PARTITION BY RANGE (received_at)",
         "ALTER SEQUENCE reports_id_seq OWNED BY reports.id",
         "CREATE INDEX reports_by_product_and_time ON reports (product, received_at)",
         "CREATE INDEX reports_by_time ON reports (received_at)",
         // Makes the partition of the month that holds the time, unless it exists, and
         // answers the month's bounds; a server that makes it at the same time wins.
         "CREATE FUNCTION mirelo_report_partition(time_ms BIGINT, OUT low BIGINT, OUT high BIGINT)"
         " LANGUAGE plpgsql AS $$"
         " DECLARE"
         "   first TIMESTAMP := date_trunc('month', to_timestamp(time_ms / 1000.0) AT TIME ZONE 'UTC');"
         "   name TEXT := 'reports_' || to_char(first, 'YYYY_MM');"
         " BEGIN"
         "   low := (extract(epoch FROM first AT TIME ZONE 'UTC') * 1000)::BIGINT;"
         "   high := (extract(epoch FROM (first + INTERVAL '1 month') AT TIME ZONE 'UTC') * 1000)::BIGINT;"
         "   IF to_regclass(name) IS NULL THEN"
         "     BEGIN"
         "       EXECUTE format('CREATE TABLE %I PARTITION OF reports FOR VALUES FROM (%s) TO (%s)',"
         "                      name, low, high);"
         "     EXCEPTION WHEN duplicate_table OR unique_violation THEN"
         "       NULL;"
         "     END;"
         "   END IF;"
         " END $$",
         "SELECT mirelo_report_partition(first) FROM (SELECT min(received_at) AS first FROM reports_unpartitioned"
         " GROUP BY date_trunc('month', to_timestamp(received_at / 1000.0) AT TIME ZONE 'UTC')) AS months",
         "INSERT INTO reports (id, product, received_at, data)"
         " SELECT id, product, received_at, data FROM reports_unpartitioned",
         "DROP TABLE reports_unpartitioned",
     },
     nullptr},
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
            const Step &step = steps[size_t(version)];
            for (const char *statement : step.statements)
                db.execute(forEngine(statement, db.engine()));
            if (db.engine() == Database::Engine::Postgres) {
                for (const char *statement : step.postgresOnly)
                    db.execute(statement);
            }
            if (step.fill)
                step.fill(db);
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
