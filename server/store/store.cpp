// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "store.h"

#include "common/helpers.h"
#include "migrations.h"
#include "store/postgres/postgresdatabase.h"
#include "store/sqlite/sqlitedatabase.h"

#include <QtCore/QStandardPaths>

#include <algorithm>
#include <chrono>
#include <exception>
#include <set>
#include <thread>

using namespace mirelo::server;

namespace {

/*! Runs one step of a purge and then rests three times as long as it took. Freeing a
 *  month's files or a slice's rows holds up the writers' commits while it runs (a month
 *  of reports dropped at once cost them tens of milliseconds per commit for a quarter
 *  of a second); at rest they catch up, so the purge takes at most a quarter of the
 *  database's time, whatever the size of its steps on this machine.
 */
template<typename Step>
auto paced(Step &&step)
{
    constexpr int restPerWork = 3;
    const auto started = std::chrono::steady_clock::now();
    auto result = step();
    std::this_thread::sleep_for(restPerWork * (std::chrono::steady_clock::now() - started));
    return result;
}

} // namespace

Store::Store(std::unique_ptr<Database> database, Access access)
    : db(std::move(database))
{
    if (access == Access::ReadWrite)
        migrate(*db);
    else
        checkReadable(*db);
}

std::unique_ptr<Store> Store::open(const std::string &url, Access access)
{
    constexpr std::string_view sqlite = "sqlite://";
    if (startsWith(url, sqlite)) {
        const std::string path = url.substr(sqlite.size());
        if (path.empty() || path.front() != '/')
            throw StoreError("an SQLite URL names an absolute path, as in sqlite:///var/lib/reports.db");
        const auto mode = access == Access::ReadOnly ? SqliteDatabase::Mode::ReadOnly : SqliteDatabase::Mode::ReadWrite;
        return std::make_unique<Store>(std::make_unique<SqliteDatabase>(path, mode), access);
    }
    if (startsWith(url, "postgresql://") || startsWith(url, "postgres://")) {
        auto database = std::make_unique<PostgresDatabase>(url);
        if (access == Access::ReadOnly)
            database->execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY", {});
        return std::make_unique<Store>(std::move(database), access);
    }
    throw StoreError("unknown database URL \"" + url
                     + "\": use sqlite:///path/to/file.db or postgresql://user@host:port/name");
}

std::string Store::defaultUrl()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return "sqlite://" + data.toStdString() + "/mirelo-server/reports.db";
}

void Store::bumpOffersVersion()
{
    db->execute("UPDATE offers_version SET version = version + 1");
    if (db->engine() == Database::Engine::Postgres)
        db->execute("NOTIFY " + std::string(offersChannel));
}

bool Store::addProduct(const std::string &id)
{
    return inWriteTransaction(*db, [&] {
        if (db->execute("INSERT INTO products (id) VALUES ($1) ON CONFLICT DO NOTHING", {id}) == 0)
            return false;
        bumpOffersVersion();
        return true;
    });
}

bool Store::removeProduct(const std::string &id)
{
    return inWriteTransaction(*db, [&] {
        if (db->execute("DELETE FROM products WHERE id = $1", {id}) == 0)
            return false;
        db->execute("DELETE FROM surveys WHERE product = $1", {id});
        db->execute("DELETE FROM reports WHERE product = $1", {id});
        removeProductRollups(*db, id);
        rollups.forget();
        bumpOffersVersion();
        return true;
    });
}

bool Store::hasProduct(const std::string &id)
{
    bool found = false;
    db->query("SELECT 1 FROM products WHERE id = $1", {id}, [&](const Row &) { found = true; });
    return found;
}

std::vector<std::string> Store::products()
{
    std::vector<std::string> ids;
    db->query("SELECT id FROM products ORDER BY id", {}, [&](const Row &row) { ids.emplace_back(row.text(0)); });
    return ids;
}

bool Store::addSurvey(const Survey &survey)
{
    return inWriteTransaction(*db, [&] {
        if (!hasProduct(survey.product))
            return false;
        if (db->execute(
                "INSERT INTO surveys (uuid, product, url, target, active, created_at)"
                " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING",
                {survey.uuid, survey.product, survey.url, survey.target, std::int64_t(survey.active), currentTime()})
            == 0)
            return false;
        bumpOffersVersion();
        return true;
    });
}

bool Store::deactivateSurvey(const std::string &uuid)
{
    return inWriteTransaction(*db, [&] {
        if (db->execute("UPDATE surveys SET active = 0 WHERE uuid = $1", {uuid}) == 0)
            return false;
        bumpOffersVersion();
        return true;
    });
}

std::vector<Survey> Store::readSurveys(std::string_view sql, const Database::Values &values)
{
    std::vector<Survey> surveys;
    db->query(sql, values, [&](const Row &row) {
        surveys.push_back({std::string(row.text(0)), std::string(row.text(1)), std::string(row.text(2)),
                           std::string(row.text(3)), row.integer(4) != 0});
    });
    return surveys;
}

std::vector<Survey> Store::surveys(const std::string &product)
{
    return readSurveys("SELECT uuid, product, url, target, active FROM surveys WHERE product = $1"
                       " ORDER BY created_at, uuid",
                       {product});
}

std::vector<Survey> Store::activeSurveys()
{
    return readSurveys("SELECT uuid, product, url, target, active FROM surveys WHERE active <> 0"
                       " ORDER BY product, created_at, uuid",
                       {});
}

std::int64_t Store::offersVersion()
{
    std::int64_t version = 0;
    db->query("SELECT version FROM offers_version", {}, [&](const Row &row) { version = row.integer(0); });
    return version;
}

void Store::insertReports(const std::vector<Report> &reports, bool createProducts)
{
    // A failed commit stores none of the counts: the upkeep must not remember what they named.
    struct ForgetOnFailure
    {
        RollupUpkeep &rollups;
        ~ForgetOnFailure()
        {
            if (std::uncaught_exceptions() > 0)
                rollups.forget();
        }
    } forgetOnFailure{rollups};
    std::vector<Month> made;
    inWriteTransaction(*db, [&] { writeReports(reports, createProducts, made); });
    // A partition made in a transaction that rolled back is gone with it.
    months.insert(months.end(), made.begin(), made.end());
}

void Store::writeReports(const std::vector<Report> &reports, bool createProducts, std::vector<Month> &made)
{
    if (createProducts) {
        std::set<std::string_view> products;
        for (const Report &report : reports)
            products.insert(report.product);
        for (const std::string_view product : products) {
            if (db->execute("INSERT INTO products (id) VALUES ($1) ON CONFLICT DO NOTHING", {product}) > 0)
                bumpOffersVersion();
        }
    }
    if (engine() == Database::Engine::Postgres)
        makePartitionsFor(reports, made);
    Database::Values values;
    values.reserve(3 * reports.size());
    for (const Report &report : reports)
        values.insert(values.end(), {report.product, report.receivedAt, report.json});
    db->insertRows("reports", {"product", "received_at", "data"}, values);
    rollups.addReports(*db, reports);
}

void Store::sendReports(const std::vector<Report> &reports, bool createProducts)
{
    Sent transaction;
    if (engine() != Database::Engine::Postgres) {
        try {
            insertReports(reports, createProducts);
        } catch (const StoreError &error) {
            transaction.failure = error.what();
        }
        sent.push_back(std::move(transaction));
        return;
    }
    auto &postgres = static_cast<PostgresDatabase &>(*db);
    try {
        postgres.beginPipelined();
    } catch (const StoreError &error) {
        transaction.failure = error.what();
        sent.push_back(std::move(transaction));
        return;
    }
    transaction.pipelined = true;
    try {
        writeReports(reports, createProducts, transaction.made);
        postgres.commitPipelined();
    } catch (const StoreError &error) {
        postgres.abortPipelined(error.what());
    }
    sent.push_back(std::move(transaction));
}

void Store::awaitReports()
{
    const Sent transaction = std::move(sent.front());
    sent.pop_front();
    try {
        if (transaction.pipelined)
            static_cast<PostgresDatabase &>(*db).awaitPipelined();
        else if (!transaction.failure.empty())
            throw StoreError(transaction.failure);
    } catch (const StoreError &) {
        // Nothing of it is stored: the upkeep must not remember what it named.
        rollups.forget();
        throw;
    }
    months.insert(months.end(), transaction.made.begin(), transaction.made.end());
}

void Store::makePartitionsFor(const std::vector<Report> &reports, std::vector<Month> &made)
{
    const auto known = [&](std::int64_t time) {
        const auto covers = [time](const Month &month) { return month.low <= time && time < month.high; };
        return std::any_of(months.begin(), months.end(), covers) || std::any_of(made.begin(), made.end(), covers);
    };
    for (const Report &report : reports) {
        if (known(report.receivedAt))
            continue;
        db->query("SELECT low, high FROM mirelo_report_partition($1)", {report.receivedAt}, [&](const Row &row) {
            made.push_back({row.integer(0), row.integer(1)});
        });
    }
}

void Store::prepareForReportsAt(std::int64_t time)
{
    if (engine() != Database::Engine::Postgres)
        return;
    std::vector<Month> made;
    inWriteTransaction(*db, [&] { makePartitionsFor({Report{std::string(), time, std::string()}}, made); });
    months.insert(months.end(), made.begin(), made.end());
}

void Store::forEachReport(const std::string &product, const std::function<void(std::int64_t, std::string_view)> &report)
{
    db->query("SELECT received_at, data FROM reports WHERE product = $1 ORDER BY received_at, id", {product},
              [&](const Row &row) { report(row.integer(0), row.text(1)); });
}

std::int64_t Store::reportCount(const std::string &product)
{
    std::int64_t count = 0;
    db->query("SELECT COUNT(*) FROM reports WHERE product = $1", {product},
              [&](const Row &row) { count = row.integer(0); });
    return count;
}

std::int64_t Store::purgeReportsBefore(std::int64_t time)
{
    std::int64_t removed = engine() == Database::Engine::Postgres ? dropPartitionsBefore(time) : 0;
    // In slices, so that the writer waits for one slice at most, not for the whole purge.
    constexpr std::int64_t slice = 1000;
    std::int64_t deleted;
    do {
        deleted = paced([&] {
            return inWriteTransaction(*db, [&] {
                return db->execute("DELETE FROM reports WHERE received_at < $1 AND id IN (SELECT id FROM reports"
                                   " WHERE received_at < $1 ORDER BY received_at LIMIT $2)",
                                   {time, slice});
            });
        });
        removed += deleted;
    } while (deleted == slice);
    inWriteTransaction(*db, [&] {
        trimRollupsBefore(*db, time);
        rollups.forget();
    });
    return removed;
}

ProductCounts Store::productCounts(const std::string &product, const std::string &source)
{
    // Equal counts in the order of their names, so that the answer is the same on every engine.
    const auto mostFirst = [](std::vector<std::pair<std::string, std::int64_t>> &counts) {
        std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
    };
    ProductCounts counts;
    db->query("SELECT day, reports, reports_with_other_sources FROM rollup_days WHERE product = $1 ORDER BY day",
              {product}, [&](const Row &row) {
                  counts.reportsPerDay.emplace_back(row.integer(0), row.integer(1));
                  counts.reportsWithOtherSources += row.integer(2);
              });
    db->query("SELECT source, SUM(reports) FROM rollup_sources WHERE product = $1 GROUP BY source", {product},
              [&](const Row &row) { counts.sources.emplace_back(row.text(0), row.integer(1)); });
    mostFirst(counts.sources);
    // Each day admits its own sources, so a long history can name more; the least carried
    // ones join "other" (each counted with its reports, so "other" is an upper bound then).
    if (counts.sources.size() > maximumSourcesPerProductDay) {
        for (size_t i = maximumSourcesPerProductDay; i < counts.sources.size(); ++i)
            counts.reportsWithOtherSources += counts.sources[i].second;
        counts.sources.resize(maximumSourcesPerProductDay);
    }
    if (source.empty())
        return counts;

    std::int64_t carrying = 0;
    db->query("SELECT SUM(reports) FROM rollup_sources WHERE product = $1 AND source = $2", {product, source},
              [&](const Row &row) { carrying = row.text(0).empty() ? 0 : row.integer(0); });
    // Each day keeps its own values, so a long history of a source with many can name many
    // more than are shown: only the most frequent leave the database.
    db->query("SELECT value, SUM(reports) FROM rollup_values WHERE product = $1 AND source = $2 GROUP BY value"
              " ORDER BY SUM(reports) DESC, value LIMIT $3",
              {product, source, std::int64_t(maximumValuesPerSourceDay)},
              [&](const Row &row) { counts.values.emplace_back(row.text(0), row.integer(1)); });
    mostFirst(counts.values);
    std::int64_t listed = 0;
    for (const auto &value : counts.values)
        listed += value.second;
    counts.otherValues = carrying - listed;
    return counts;
}

std::int64_t Store::dropPartitionsBefore(std::int64_t time)
{
    struct OldMonth
    {
        std::string table;
        bool attached; //!< still a partition, and then perhaps left pending detach
        bool detachPending;
    };
    std::vector<OldMonth> old;
    db->query("SELECT c.relname, i.inhdetachpending FROM pg_inherits AS i JOIN pg_class AS c ON c.oid = i.inhrelid"
              " WHERE i.inhparent = 'reports'::regclass"
              " AND substring(pg_get_expr(c.relpartbound, c.oid) FROM 'TO \\(''?(-?[0-9]+)')::BIGINT <= $1",
              {time}, [&](const Row &row) {
                  old.push_back({std::string(row.text(0)), true, row.text(1) == "t"});
              });
    // A purge stopped between detaching a month and dropping it leaves the month's table
    // behind, out of the reports' reach but on the disk, and in the way of the month's
    // partition if a report of that month comes again.
    db->query("SELECT c.relname FROM pg_class AS c WHERE c.relkind = 'r' AND NOT c.relispartition"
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
        db->query("SELECT count(*) FROM " + table, {}, [&](const Row &row) { removed += row.integer(0); });
        // Concurrently: the writers go on inserting into the other partitions meanwhile. A
        // detach that was interrupted halfway is finished instead, or no purge would pass.
        if (month.attached) {
            db->execute("ALTER TABLE reports DETACH PARTITION " + table
                        + (month.detachPending ? " FINALIZE" : " CONCURRENTLY"));
        }
        paced([&] { return db->execute("DROP TABLE " + table); });
    }
    months.erase(
        std::remove_if(months.begin(), months.end(), [time](const Month &month) { return month.high <= time; }),
        months.end());
    return removed;
}
