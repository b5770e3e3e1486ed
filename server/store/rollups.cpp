// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "rollups.h"

#include "database.h"
#include "reportsummary.h"
#include "store.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string_view>

using namespace mirelo::server;

namespace {

constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;
constexpr std::int64_t rebuildBatch = 1000;

struct SourceCounts
{
    std::int64_t reports = 0;
    std::map<std::string_view, std::int64_t> values;
};

struct DayCounts
{
    std::int64_t reports = 0;
    std::int64_t reportsWithOtherSources = 0;
    std::map<std::string_view, SourceCounts> sources;
};

// The sources a day counts already; new ones join while there is room, first come first served.
std::set<std::string> countedSources(Database &db, std::string_view product, std::int64_t day)
{
    std::set<std::string> sources;
    db.query("SELECT source FROM rollup_sources WHERE product = $1 AND day = $2", {product, day},
             [&](const Row &row) { sources.emplace(row.text(0)); });
    return sources;
}

// The values a source's day counts already; as with sources, new ones join while there is room.
std::set<std::string, std::less<>> countedValues(Database &db, std::string_view product, std::string_view source,
                                                 std::int64_t day)
{
    std::set<std::string, std::less<>> values;
    db.query("SELECT value FROM rollup_values WHERE product = $1 AND source = $2 AND day = $3", {product, source, day},
             [&](const Row &row) { values.emplace(row.text(0)); });
    return values;
}

void writeDay(Database &db, std::string_view product, std::int64_t day, const DayCounts &counts)
{
    db.execute("INSERT INTO rollup_days (product, day, reports, reports_with_other_sources) VALUES ($1, $2, $3, $4)"
               " ON CONFLICT (product, day) DO UPDATE SET reports = rollup_days.reports + excluded.reports,"
               " reports_with_other_sources = rollup_days.reports_with_other_sources"
               " + excluded.reports_with_other_sources",
               {product, day, counts.reports, counts.reportsWithOtherSources});
    for (const auto &[source, sourceCounts] : counts.sources) {
        std::set<std::string, std::less<>> counted = countedValues(db, product, source, day);
        // Where the day has little room left, the batch's most frequent values take it.
        std::vector<std::pair<std::string_view, std::int64_t>> values(sourceCounts.values.begin(),
                                                                      sourceCounts.values.end());
        std::stable_sort(values.begin(), values.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        std::int64_t otherValues = 0;
        for (const auto &[value, reports] : values) {
            if (counted.find(value) == counted.end()) {
                if (counted.size() >= maximumValuesPerSourceDay) {
                    otherValues += reports;
                    continue;
                }
                counted.emplace(value);
            }
            db.execute("INSERT INTO rollup_values (product, source, day, value, reports) VALUES ($1, $2, $3, $4, $5)"
                       " ON CONFLICT (product, source, day, value) DO UPDATE SET reports = rollup_values.reports"
                       " + excluded.reports",
                       {product, source, day, value, reports});
        }
        db.execute("INSERT INTO rollup_sources (product, day, source, reports, reports_with_other_values)"
                   " VALUES ($1, $2, $3, $4, $5)"
                   " ON CONFLICT (product, day, source) DO UPDATE SET reports = rollup_sources.reports"
                   " + excluded.reports, reports_with_other_values = rollup_sources.reports_with_other_values"
                   " + excluded.reports_with_other_values",
                   {product, day, source, sourceCounts.reports, otherValues});
    }
}

} // namespace

std::int64_t mirelo::server::dayOf(std::int64_t time)
{
    return time >= 0 ? time / dayMSecs : (time - dayMSecs + 1) / dayMSecs;
}

void mirelo::server::addToRollups(Database &db, const std::vector<Report> &reports)
{
    std::vector<ReportSummary> summaries;
    summaries.reserve(reports.size());
    std::map<std::pair<std::string_view, std::int64_t>, std::vector<size_t>> reportsOfDay;
    for (size_t i = 0; i < reports.size(); ++i) {
        summaries.push_back(summarizeReport(reports[i].json));
        reportsOfDay[{reports[i].product, dayOf(reports[i].receivedAt)}].push_back(i);
    }
    for (const auto &[productDay, indexes] : reportsOfDay) {
        const auto &[product, day] = productDay;
        std::set<std::string> counted = countedSources(db, product, day);
        DayCounts counts;
        for (const size_t index : indexes) {
            const ReportSummary &summary = summaries[index];
            bool other = summary.otherSources;
            for (const SourceValue &entry : summary.sources) {
                if (!counted.count(entry.source)) {
                    if (counted.size() == maximumSourcesPerProductDay) {
                        other = true;
                        continue;
                    }
                    counted.insert(entry.source);
                }
                SourceCounts &source = counts.sources[entry.source];
                ++source.reports;
                ++source.values[entry.label];
            }
            ++counts.reports;
            counts.reportsWithOtherSources += other ? 1 : 0;
        }
        writeDay(db, product, day, counts);
    }
}

void mirelo::server::fillRollupsFromReports(Database &db)
{
    // Keyset batches rather than one long result: the batch's counts are written between
    // the reads, on the same connection.
    std::int64_t after = -1;
    for (;;) {
        std::vector<Report> batch;
        db.query("SELECT id, product, received_at, data FROM reports WHERE id > $1 ORDER BY id LIMIT $2",
                 {after, rebuildBatch}, [&](const Row &row) {
                     after = row.integer(0);
                     batch.push_back({std::string(row.text(1)), row.integer(2), std::string(row.text(3))});
                 });
        if (batch.empty())
            return;
        addToRollups(db, batch);
    }
}

void mirelo::server::trimRollupsBefore(Database &db, std::int64_t time)
{
    const std::int64_t firstKept = dayOf(time);
    const bool cutInsideDay = time != firstKept * dayMSecs;
    for (const char *table : {"rollup_days", "rollup_sources", "rollup_values"})
        db.execute("DELETE FROM " + std::string(table) + " WHERE day < $1", {firstKept + (cutInsideDay ? 1 : 0)});
    if (!cutInsideDay)
        return;

    // The reports left of that day, read in (time, id) order through the time index.
    const std::int64_t dayEnd = (firstKept + 1) * dayMSecs;
    std::int64_t lastTime = time - 1;
    std::int64_t lastId = std::numeric_limits<std::int64_t>::max();
    for (;;) {
        std::vector<Report> batch;
        db.query("SELECT id, product, received_at, data FROM reports WHERE received_at < $1"
                 " AND (received_at > $2 OR (received_at = $2 AND id > $3)) ORDER BY received_at, id LIMIT $4",
                 {dayEnd, lastTime, lastId, rebuildBatch}, [&](const Row &row) {
                     lastId = row.integer(0);
                     lastTime = row.integer(2);
                     batch.push_back({std::string(row.text(1)), lastTime, std::string(row.text(3))});
                 });
        if (batch.empty())
            return;
        addToRollups(db, batch);
    }
}

void mirelo::server::removeProductRollups(Database &db, const std::string &product)
{
    for (const char *table : {"rollup_days", "rollup_sources", "rollup_values"})
        db.execute("DELETE FROM " + std::string(table) + " WHERE product = $1", {product});
}
