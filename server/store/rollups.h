// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ROLLUPS_H
#define MIRELO_SERVER_ROLLUPS_H

#include <cstddef>
#include <cstdint>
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

/*! Adds \a reports to the daily counts that the dashboard reads: reports per product and
 *  day, reports carrying each source, and how often each value occurs. Runs inside the
 *  transaction that stores the reports, so the counts always match them.
 */
void addToRollups(Database &db, const std::vector<Report> &reports);

//! Counts every stored report again, from empty rollups, in batches.
void fillRollupsFromReports(Database &db);

/*! Drops the counts of the days before the one of \a time and counts that day again from
 *  the reports left of it; called after the reports before \a time are deleted.
 */
void trimRollupsBefore(Database &db, std::int64_t time);

void removeProductRollups(Database &db, const std::string &product);

} // namespace mirelo::server

#endif
