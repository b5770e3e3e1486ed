// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgrespartitions.h"

#include "store/database.h"
#include "store/paced.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace mirelo::server;

std::vector<std::string_view> PostgresPartitions::schemaStatements()
{
    return {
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
    };
}

PostgresPartitions::PostgresPartitions(Database &db)
    : db(db)
{}

bool PostgresPartitions::isKnown(std::int64_t time) const
{
    const auto covers = [time](const Month &month) { return month.low <= time && time < month.high; };
    return std::any_of(known.begin(), known.end(), covers) || std::any_of(made.begin(), made.end(), covers);
}

void PostgresPartitions::startTransaction()
{
    made.clear();
}

void PostgresPartitions::place(std::int64_t time)
{
    if (isKnown(time))
        return;
    db.query("SELECT low, high FROM mirelo_report_partition($1)", {time}, [&](const Row &row) {
        made.push_back({row.integer(0), row.integer(1)});
    });
}

std::vector<PostgresPartitions::Month> PostgresPartitions::endTransaction()
{
    return std::exchange(made, {});
}

void PostgresPartitions::committed(const std::vector<Month> &months)
{
    known.insert(known.end(), months.begin(), months.end());
}

std::int64_t PostgresPartitions::dropBefore(std::int64_t time)
{
    struct OldMonth
    {
        std::string table;
        bool attached; //!< still a partition, and then perhaps left pending detach
        bool detachPending;
    };
    std::vector<OldMonth> old;
    db.query("SELECT c.relname, i.inhdetachpending FROM pg_inherits AS i JOIN pg_class AS c ON c.oid = i.inhrelid"
             " WHERE i.inhparent = 'reports'::regclass"
             " AND substring(pg_get_expr(c.relpartbound, c.oid) FROM 'TO \\(''?(-?[0-9]+)')::BIGINT <= $1",
             {time}, [&](const Row &row) {
                 old.push_back({std::string(row.text(0)), true, row.text(1) == "t"});
             });
    // A purge stopped between detaching a month and dropping it leaves the month's table
    // behind, out of the reports' reach but on the disk, and in the way of the month's
    // partition if a report of that month comes again.
    db.query("SELECT c.relname FROM pg_class AS c WHERE c.relkind = 'r' AND NOT c.relispartition"
             " AND c.relnamespace = (SELECT relnamespace FROM pg_class WHERE oid = 'reports'::regclass)"
             " AND c.relname ~ '^reports_[0-9]{4}_[0-9]{2}$'"
             " AND (extract(epoch FROM (to_date(substring(c.relname FROM 9), 'YYYY_MM') + INTERVAL '1 month')"
             " AT TIME ZONE 'UTC') * 1000)::BIGINT <= $1",
             {time}, [&](const Row &row) {
                 old.push_back({std::string(row.text(0)), false, false});
             });
    std::int64_t removed = 0;
    for (const OldMonth &month : old) {
        const std::string table = "\"" + month.table + "\"";
        db.query("SELECT count(*) FROM " + table, {}, [&](const Row &row) { removed += row.integer(0); });
        // Concurrently: the writers go on inserting into the other partitions meanwhile. A
        // detach that was interrupted halfway is finished instead, or no purge would pass.
        if (month.attached) {
            db.execute("ALTER TABLE reports DETACH PARTITION " + table
                       + (month.detachPending ? " FINALIZE" : " CONCURRENTLY"));
        }
        paced([&] { return db.execute("DROP TABLE " + table); });
    }
    known.erase(std::remove_if(known.begin(), known.end(), [time](const Month &month) { return month.high <= time; }),
                known.end());
    return removed;
}
