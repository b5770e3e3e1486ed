// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "rollups.h"

#include "database.h"
#include "reportsummary.h"
#include "store.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

using namespace mirelo::server;

namespace {

// Folds reports into counts per product and day, per source and per value, and writes them to
// three rollup tables with upserts that add to the rows already there. A commit's reports pass as
// summaries into counts in memory; the names remembered for each day decide which sources and
// values still get a place, and the rows follow day first, then source, then value. The rebuild
// and the trim read stored reports in batches and send them down the same path. Because the
// upserts add, a report handed over twice counts twice, so both need the affected rows gone
// beforehand.
constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;
constexpr std::int64_t rebuildBatch = 1000;
// What the upkeep remembers is dropped beyond this many names (a few MiB at most).
constexpr std::size_t maximumKnownNames = 100000;

// One source within one product's day, for the reports of a single addReports() call. The keys
// view the summaries' texts, so the summaries must outlive the counts.
struct SourceCounts
{
    std::int64_t reports = 0;
    // Reports whose value found no place in the day. Together with the value rows written for the
    // source they add up to its reports.
    std::int64_t otherValues = 0;
    std::map<std::string_view, std::int64_t> values;
};

struct DayCounts
{
    std::int64_t reports = 0;
    std::int64_t reportsWithOtherSources = 0;
    // Hashed: a commit looks up every source of every report here.
    std::unordered_map<std::string_view, SourceCounts> sources;
};

/*! One upsert statement per group of rows, which spares the database most of its work per
 *  statement and a PostgreSQL server most round trips: one statement per row halved SQLite's
 *  ingestion with 1,000 connections (bench/server/run-load.sh ingestion). The texts for
 *  every group size are made once, so each is prepared once. The rows of one call must
 *  differ in their keys.
 */
class GroupedUpsert
{
public:
    GroupedUpsert(const char *head, size_t columns, const char *tail)
        : columns(columns)
        , texts(group + 1)
    {
        // The index is the row count, so texts[0] stays empty; run() does not reach it, as its
        // groups hold at least one row.
        for (size_t count = 1; count <= group; ++count)
            texts[count] = std::string(head) + " VALUES " + rowParameters(columns, count) + " " + tail;
    }

    // The values lie flat, row after row, in the column order of the statement's head. 120 rows go
    // out as groups of 50, 50 and 20, which use two different texts.
    void run(Database &db, const Database::Values &values) const
    {
        const size_t rows = values.size() / columns;
        Database::Values part;
        for (size_t next = 0; next < rows; next += group) {
            const size_t count = std::min(group, rows - next);
            part.assign(values.begin() + std::ptrdiff_t(next * columns),
                        values.begin() + std::ptrdiff_t((next + count) * columns));
            db.executeLater(texts[count], part);
        }
    }

private:
    static constexpr size_t group = 50;
    size_t columns;
    std::vector<std::string> texts;
};

// Made at the first call and shared from then on. The values addReports() collects must follow
// this column order, and a conflict adds: a stored 40 and a new 3 give 43.
const GroupedUpsert &dayUpsert()
{
    static const GroupedUpsert upsert(
        "INSERT INTO rollup_days (product, day, reports, reports_with_other_sources)", 4,
        "ON CONFLICT (product, day) DO UPDATE SET reports = rollup_days.reports + excluded.reports,"
        " reports_with_other_sources = rollup_days.reports_with_other_sources + excluded.reports_with_other_sources");
    return upsert;
}

const GroupedUpsert &sourceUpsert()
{
    static const GroupedUpsert upsert(
        "INSERT INTO rollup_sources (product, day, source, reports, reports_with_other_values)", 5,
        "ON CONFLICT (product, day, source) DO UPDATE SET reports = rollup_sources.reports + excluded.reports,"
        " reports_with_other_values = rollup_sources.reports_with_other_values + excluded.reports_with_other_values");
    return upsert;
}

// Here the source comes before the day, unlike in sourceUpsert(); rows built in the other order
// would land in the wrong columns.
const GroupedUpsert &valueUpsert()
{
    static const GroupedUpsert upsert(
        "INSERT INTO rollup_values (product, source, day, value, reports)", 5,
        "ON CONFLICT (product, source, day, value) DO UPDATE SET reports = rollup_values.reports + excluded.reports");
    return upsert;
}

} // namespace

std::int64_t mirelo::server::dayOf(std::int64_t time)
{
    // Division truncates towards zero, so times before 1970 are shifted first to round down: -1
    // gives -86400000 / 86400000 = -1, where plain division would put it in day 0.
    return time >= 0 ? time / dayMSecs : (time - dayMSecs + 1) / dayMSecs;
}

bool RollupUpkeep::CountedNames::valuesKnown(std::string_view source) const
{
    return values.find(source) != values.end();
}

// The returned reference lasts until forget(), which a later call for another day may trigger;
// addReports() therefore finishes one day before it asks for the next.
RollupUpkeep::CountedNames &RollupUpkeep::countedNames(Database &db, const std::string &product, std::int64_t day)
{
    const auto key = std::make_pair(product, day);
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    // Checked before the new entry is made, as forgetting afterwards would destroy the entry about
    // to be returned. The limit can be overrun while a day is being counted.
    if (knownNames > maximumKnownNames)
        forget();
    CountedNames &names = known[key];
    db.query("SELECT source FROM rollup_sources WHERE product = $1 AND day = $2", {product, day},
             [&](const Row &row) { names.sources.emplace(row.text(0)); });
    knownNames += names.sources.size();
    return names;
}

std::set<std::string, std::less<>> &RollupUpkeep::countedValues(Database &db, const std::string &product,
                                                                std::int64_t day, CountedNames &names,
                                                                std::string_view source)
{
    auto found = names.values.find(source);
    if (found != names.values.end())
        return found->second;
    std::set<std::string, std::less<>> &values = names.values[std::string(source)];
    db.query("SELECT value FROM rollup_values WHERE product = $1 AND source = $2 AND day = $3", {product, source, day},
             [&](const Row &row) { values.emplace(row.text(0)); });
    // One more for the source's own entry, so that sources without stored values weigh something
    // too.
    knownNames += values.size() + 1;
    return values;
}

void RollupUpkeep::forget()
{
    known.clear();
    knownNames = 0;
}

// The product names and the summaries are viewed, not copied, from here to the last upsert, so the
// reports must stay unchanged throughout.
void RollupUpkeep::addReports(Database &db, const std::vector<Report> &reports)
{
    // A deque, because its elements stay in place as more are appended; summaries keeps pointers
    // to them.
    std::deque<ReportSummary> madeHere;
    std::vector<const ReportSummary *> summaries;
    summaries.reserve(reports.size());
    // Ordered by product, then day, which gives the day rows their key order. A commit that spans
    // midnight UTC fills two groups for one product.
    std::map<std::pair<std::string_view, std::int64_t>, std::vector<size_t>> reportsOfDay;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (reports[i].summary) {
            summaries.push_back(&*reports[i].summary);
        } else {
            madeHere.push_back(summarizeReport(reports[i].json));
            summaries.push_back(&madeHere.back());
        }
        reportsOfDay[{reports[i].product, dayOf(reports[i].receivedAt)}].push_back(i);
    }

    Database::Values days;
    Database::Values sources;
    Database::Values values;
    std::vector<DayCounts> allCounts(reportsOfDay.size());
    auto counts = allCounts.begin();
    for (const auto &[productDay, indexes] : reportsOfDay) {
        const std::string product(productDay.first);
        const std::int64_t day = productDay.second;
        CountedNames &names = countedNames(db, product, day);
        for (const size_t index : indexes) {
            const ReportSummary &summary = *summaries[index];
            // A flag, not a count: a report with three sources left out adds one to the day's
            // reports with other sources.
            bool other = summary.otherSources;
            for (size_t s = 0; s < summary.size(); ++s) {
                const SourceValue entry = summary[s];
                const auto [counted, firstInCommit] = counts->sources.try_emplace(entry.source);
                // A source this commit already counts has its place in the day.
                if (firstInCommit && names.sources.find(entry.source) == names.sources.end()) {
                    if (names.sources.size() >= maximumSourcesPerProductDay) {
                        // The entry made by the lookup goes again, or the loop below would write a
                        // row with zero reports for a source that has no place.
                        counts->sources.erase(counted);
                        other = true;
                        continue;
                    }
                    names.sources.emplace(entry.source);
                    ++knownNames;
                }
                SourceCounts &source = counted->second;
                ++source.reports;
                // A summary lists each source once, so this counts reports, and a source's value
                // counts sum to its reports.
                ++source.values[entry.label];
            }
            ++counts->reports;
            counts->reportsWithOtherSources += other ? 1 : 0;
        }
        days.insert(days.end(), {productDay.first, day, counts->reports, counts->reportsWithOtherSources});

        for (auto &[source, sourceCounts] : counts->sources) {
            std::set<std::string, std::less<>> &counted = countedValues(db, product, day, names, source);
            // Where the day has little room left, the commit's most frequent values take it.
            std::vector<std::pair<std::string_view, std::int64_t>> byCount(sourceCounts.values.begin(),
                                                                           sourceCounts.values.end());
            // Equal counts keep the map's order by value. With 98 values known and new ones seen
            // 5, 2 and 1 times, the first two reach the limit of 100 and the last adds 1 to
            // otherValues.
            std::stable_sort(byCount.begin(), byCount.end(),
                             [](const auto &a, const auto &b) { return a.second > b.second; });
            for (const auto &[value, reports] : byCount) {
                if (counted.find(value) == counted.end()) {
                    if (counted.size() >= maximumValuesPerSourceDay) {
                        sourceCounts.otherValues += reports;
                        continue;
                    }
                    counted.emplace(value);
                    ++knownNames;
                }
                values.insert(values.end(), {productDay.first, source, day, value, reports});
            }
            sources.insert(sources.end(),
                           {productDay.first, day, source, sourceCounts.reports, sourceCounts.otherValues});
        }
        ++counts;
    }
    // The day rows first, in key order: concurrent writers to one database meet there and
    // take their turns instead of locking each other's values in different orders.
    dayUpsert().run(db, days);
    sourceUpsert().run(db, sources);
    valueUpsert().run(db, values);
}

void mirelo::server::fillRollupsFromReports(Database &db)
{
    // Keyset batches rather than one long result: the batch's counts are written between
    // the reads, on the same connection.
    RollupUpkeep upkeep;
    std::int64_t after = -1;
    for (;;) {
        std::vector<Report> batch;
        // The row callback moves the lower bound on, so the next batch starts after the last id
        // read. 2,500 reports take four reads: 1000, 1000, 500 and an empty one that ends the
        // loop.
        db.query("SELECT id, product, received_at, data FROM reports WHERE id > $1 ORDER BY id LIMIT $2",
                 {after, rebuildBatch}, [&](const Row &row) {
                     after = row.integer(0);
                     batch.push_back({std::string(row.text(1)), row.integer(2), std::string(row.text(3))});
                 });
        if (batch.empty())
            return;
        // The batch carries no summaries, so they are made from the JSON there. The upkeep holds
        // its own copies of the names and may outlive the batch.
        upkeep.addReports(db, batch);
    }
}

void mirelo::server::trimRollupsBefore(Database &db, std::int64_t time)
{
    const std::int64_t firstKept = dayOf(time);
    // At exactly midnight the day is whole and its counts stay. At noon of day 20000 the rows
    // before day 20001 go, day 20000 included, and that day is counted again from nothing.
    const bool cutInsideDay = time != firstKept * dayMSecs;
    for (const char *table : {"rollup_days", "rollup_sources", "rollup_values"})
        db.execute("DELETE FROM " + std::string(table) + " WHERE day < $1", {firstKept + (cutInsideDay ? 1 : 0)});
    if (!cutInsideDay)
        return;

    // The reports left of that day, read in (time, id) order through the time index.
    const std::int64_t dayEnd = (firstKept + 1) * dayMSecs;
    std::int64_t lastTime = time - 1;
    // No id is greater than this, so nothing at time - 1 matches and the first batch starts with
    // reports received at time itself.
    std::int64_t lastId = std::numeric_limits<std::int64_t>::max();
    RollupUpkeep upkeep;
    for (;;) {
        std::vector<Report> batch;
        db.query("SELECT id, product, received_at, data FROM reports WHERE received_at < $1"
                 " AND (received_at > $2 OR (received_at = $2 AND id > $3)) ORDER BY received_at, id LIMIT $4",
                 {dayEnd, lastTime, lastId, rebuildBatch}, [&](const Row &row) {
                     // Both halves of the position are needed: reports may share a millisecond,
                     // and a batch that ends among them continues with the next id.
                     lastId = row.integer(0);
                     lastTime = row.integer(2);
                     batch.push_back({std::string(row.text(1)), lastTime, std::string(row.text(3))});
                 });
        if (batch.empty())
            return;
        upkeep.addReports(db, batch);
    }
}

// Removes the stored counts and leaves the reports alone. A RollupUpkeep that has seen the product
// keeps its remembered names until forget().
void mirelo::server::removeProductRollups(Database &db, const std::string &product)
{
    for (const char *table : {"rollup_days", "rollup_sources", "rollup_values"})
        db.execute("DELETE FROM " + std::string(table) + " WHERE product = $1", {product});
}
