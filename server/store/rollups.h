// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ROLLUPS_H
#define MIRELO_SERVER_ROLLUPS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mirelo::server {

class Database;
struct Report;

//! A product's day counts at most this many sources; reports carrying more count as "other".
inline constexpr std::size_t maximumSourcesPerProductDay = 256;
//! A source of a product's day counts at most this many distinct values; the rest is "other".
inline constexpr std::size_t maximumValuesPerSourceDay = 100;

//! The UTC day (days since 1970-01-01) of a time in milliseconds since the epoch.
std::int64_t dayOf(std::int64_t time);

/*! Keeps the daily counts that the dashboard reads: reports per product and day, reports
 *  carrying each source, and how often each value occurs, within the bounds above.
 *
 *  Which sources and values a day counts is decided here and remembered, so that a commit
 *  costs a few grouped statements instead of a read per source: read at every commit, they
 *  left PostgreSQL's ingestion at 0.2-0.7 of its floor instead of 1.2-1.6, and SQLite's at
 *  0.64 instead of 0.87 with 1,000 connections (bench/server/run-load.sh ingestion, whose
 *  goal is 0.8). What it remembers may lag behind other processes writing the same database
 *  (or a rolled-back commit); that moves only which names fill a day's last places, never a
 *  count.
 */
class RollupUpkeep
{
public:
    /*! Adds \a reports to the counts. Runs inside the transaction that stores them, so that
     *  the counts always match the reports.
     */
    void addReports(Database &db, const std::vector<Report> &reports);
    //! Lets the next commit read what the days count from the database again.
    void forget();

private:
    struct CountedNames
    {
        std::set<std::string, std::less<>> sources;
        std::map<std::string, std::set<std::string, std::less<>>, std::less<>> values;
        bool valuesKnown(std::string_view source) const;
    };
    CountedNames &countedNames(Database &db, const std::string &product, std::int64_t day);
    std::set<std::string, std::less<>> &countedValues(Database &db, const std::string &product, std::int64_t day,
                                                      CountedNames &names, std::string_view source);

    std::map<std::pair<std::string, std::int64_t>, CountedNames> known;
    std::size_t knownNames = 0;
};

//! Counts every stored report again, from empty rollups, in batches.
void fillRollupsFromReports(Database &db);

/*! Drops the counts of the days before the one of \a time and counts that day again from
 *  the reports left of it; called after the reports before \a time are deleted.
 */
void trimRollupsBefore(Database &db, std::int64_t time);

void removeProductRollups(Database &db, const std::string &product);

} // namespace mirelo::server

#endif
