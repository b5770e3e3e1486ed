// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "store.h"

#include "common/helpers.h"
#include "migrations.h"
#include "opendatabase.h"
#include "paced.h"

#include <QtCore/QStandardPaths>

#include <algorithm>
#include <exception>
#include <set>

using namespace mirelo::server;

// Keeps products, surveys and reports in SQL through the Database it owns, and brings the schema
// up to date, or in read-only mode only checks it, before anything else can run. A change to
// products or surveys runs in a write transaction that also raises the offers version, so a reader
// can notice it by comparing numbers. Reports arrive in batches, through insertReports() or
// through sendReports() paired with awaitReports(), and both run writeReports(), which also feeds
// the rollups. Those daily counts, not the reports, answer productCounts(). The rollup upkeep
// remembers things between batches, so whatever deletes rollup rows or loses a batch has to make
// it forget.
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
    // Both calls need the same access: a connection opened to read only could not carry out the
    // migration that the constructor runs for ReadWrite.
    return std::make_unique<Store>(openDatabase(url, access), access);
}

std::string Store::defaultUrl()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return "sqlite://" + data.toStdString() + "/mirelo-server/reports.db";
}

// Belongs inside the write transaction of the change it reports, so that the new version and the
// change become visible together.
void Store::bumpOffersVersion()
{
    db->execute("UPDATE offers_version SET version = version + 1");
    db->notify(offersChannel);
}

bool Store::addProduct(const std::string &id)
{
    return inWriteTransaction(*db, [&] {
        // An id that exists already makes the insert affect 0 rows, and the version then stays as
        // it is, since nothing changed.
        if (db->execute("INSERT INTO products (id) VALUES ($1) ON CONFLICT DO NOTHING", {id}) == 0)
            return false;
        bumpOffersVersion();
        return true;
    });
}

std::optional<RemovedProduct> Store::removeProduct(const std::string &id)
{
    return inWriteTransaction(*db, [&]() -> std::optional<RemovedProduct> {
        // The product's own row decides: where it is missing, the surveys, reports and rollups are
        // left alone.
        if (db->execute("DELETE FROM products WHERE id = $1", {id}) == 0)
            return std::nullopt;
        RemovedProduct removed;
        removed.surveys = db->execute("DELETE FROM surveys WHERE product = $1", {id});
        removed.reports = db->execute("DELETE FROM reports WHERE product = $1", {id});
        removeProductRollups(*db, id);
        // The upkeep may remember rollup rows of this product that are now gone; later reports
        // must not build on them.
        rollups.forget();
        bumpOffersVersion();
        return removed;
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
        // Checked in the same transaction as the insert, so the answer still holds when the survey
        // is written.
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
        // The row is matched by uuid alone, so a survey that is already inactive also answers true
        // and raises the version again.
        if (db->execute("UPDATE surveys SET active = 0 WHERE uuid = $1", {uuid}) == 0)
            return false;
        bumpOffersVersion();
        return true;
    });
}

// Reads columns by position: each statement passed in has to select uuid, product, url, target and
// active, in this order.
std::vector<Survey> Store::readSurveys(std::string_view sql, const Database::Values &values)
{
    std::vector<Survey> surveys;
    db->query(sql, values, [&](const Row &row) {
        // Copied into strings because a row's text is valid only while that row is current.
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

std::unique_ptr<ChangeListener> Store::listenForOfferChanges(std::function<void()> changed)
{
    return db->listen(offersChannel, "the offers", std::move(changed));
}

void Store::insertReports(const std::vector<Report> &reports, bool createProducts)
{
    // A failed commit stores none of the counts: the upkeep must not remember what they named.
    struct ForgetOnFailure
    {
        RollupUpkeep &rollups;
        ~ForgetOnFailure()
        {
            // Runs while the stack unwinds from a failed transaction; after a normal return no
            // exception is in flight and the upkeep keeps its memory.
            if (std::uncaught_exceptions() > 0)
                rollups.forget();
        }
    } forgetOnFailure{rollups};
    inWriteTransaction(*db, [&] { writeReports(reports, createProducts); });
}

void Store::writeReports(const std::vector<Report> &reports, bool createProducts)
{
    if (createProducts) {
        // A set, so a batch of 1000 reports for two products tries two inserts, not 1000. Its
        // views point into the reports, which outlive it.
        std::set<std::string_view> products;
        for (const Report &report : reports)
            products.insert(report.product);
        for (const std::string_view product : products) {
            if (db->execute("INSERT INTO products (id) VALUES ($1) ON CONFLICT DO NOTHING", {product}) > 0)
                bumpOffersVersion();
        }
    }
    // Every arrival time gets its place before the first row goes in.
    for (const Report &report : reports)
        db->placeReportAt(report.receivedAt);
    Database::Values values;
    values.reserve(3 * reports.size());
    // One flat list, three values a report in the order of the columns named below: two reports
    // give six values. The texts are not copied here, so the reports must stay unchanged until
    // insertRows() is done.
    for (const Report &report : reports)
        values.insert(values.end(), {report.product, report.receivedAt, report.json});
    db->insertRows("reports", {"product", "received_at", "data"}, values);
    // In the same transaction as the rows, so that the counts and the reports they count are
    // stored together or not at all.
    rollups.addReports(*db, reports);
}

void Store::sendReports(const std::vector<Report> &reports, bool createProducts)
{
    db->sendWrite([&] { writeReports(reports, createProducts); });
}

void Store::awaitReports()
{
    try {
        db->awaitWrite();
    } catch (const StoreError &) {
        // Nothing of it is stored: the upkeep must not remember what it named.
        rollups.forget();
        throw;
    }
}

void Store::prepareForReportsAt(std::int64_t time)
{
    db->prepareForReportsAt(time);
}

void Store::forEachReport(const std::string &product, const std::function<void(std::int64_t, std::string_view)> &report)
{
    // The id settles the order of reports that arrived in the same millisecond. The text passed on
    // lasts only for the call. On SQLite, statements are cached by their SQL, so the callback must
    // not call forEachReport() on this store: that would reset the read in progress.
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
    std::int64_t removed = db->dropReportsBefore(time);
    // In slices, so that the writer waits for one slice at most, not for the whole purge.
    constexpr std::int64_t slice = 1000;
    std::int64_t deleted;
    // A slice that is not full is the last: 2500 reports go as 1000, 1000 and 500, while exactly
    // 2000 take a third pass that deletes none. Each slice commits by itself, so a failure later
    // on leaves the earlier ones deleted.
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
        // The trimmed rows may be ones the upkeep remembers.
        rollups.forget();
    });
    return removed;
}

ProductCounts Store::productCounts(const std::string &product, const std::string &source)
{
    // Equal counts in the order of their names, so that the answer is the same on every engine.
    const auto mostFirst = [](std::vector<std::pair<std::string, std::int64_t>> &counts) {
        // For example b with 5, a with 5 and c with 9 become c, a, b.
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
        // A report carrying two of the sources cut off here is added twice.
        for (size_t i = maximumSourcesPerProductDay; i < counts.sources.size(); ++i)
            counts.reportsWithOtherSources += counts.sources[i].second;
        counts.sources.resize(maximumSourcesPerProductDay);
    }
    // With no source chosen, the values stay empty and otherValues stays 0.
    if (source.empty())
        return counts;

    std::int64_t carrying = 0;
    // SUM over no rows still yields one row, holding NULL, which reads as empty text; a source
    // nobody carried thus counts 0.
    db->query("SELECT SUM(reports) FROM rollup_sources WHERE product = $1 AND source = $2", {product, source},
              [&](const Row &row) { carrying = row.text(0).empty() ? 0 : row.integer(0); });
    // Each day keeps its own values, so a long history of a source with many can name many
    // more than are shown: only the most frequent leave the database.
    db->query("SELECT value, SUM(reports) FROM rollup_values WHERE product = $1 AND source = $2 GROUP BY value"
              " ORDER BY SUM(reports) DESC, value LIMIT $3",
              {product, source, std::int64_t(maximumValuesPerSourceDay)},
              [&](const Row &row) { counts.values.emplace_back(row.text(0), row.integer(1)); });
    // Sorted again because an engine may order equal counts by its own text collation, not by
    // bytes as here.
    mostFirst(counts.values);
    std::int64_t listed = 0;
    for (const auto &value : counts.values)
        listed += value.second;
    // What the listed values leave over: with 100 reports carrying the source and listed values of
    // 60 and 25, it is 15.
    counts.otherValues = carrying - listed;
    return counts;
}
