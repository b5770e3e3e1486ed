// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_REPORTSUMMARY_H
#define MIRELO_SERVER_REPORTSUMMARY_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

//! A report adds to the statistics at most this many of its sources; the rest count as "other".
inline constexpr std::size_t maximumSourcesPerReport = 64;
//! Source names of more characters count as "other"; longer value labels are cut, ending in "…".
inline constexpr int maximumLabelLength = 200;

//! One source of a report and its value, written as people read it.
struct SourceValue
{
    std::string source;
    std::string label;
};

//! What one report adds to the statistics.
struct ReportSummary
{
    std::vector<SourceValue> sources; //!< in the order of the report, each name once
    bool otherSources = false; //!< the report carries sources beyond those listed
};

/*! Summarises a stored (checked, compact) report. A repeated member counts once, with its
 *  last value. A value reads as its text, a number as written less the zeros that end a
 *  fraction; a map as "key: value" pairs in key order ("dpi: 96, width: 1920"), or as its
 *  one member "value" alone; a list as one value made of its elements ("a | b"), so that
 *  each report counts once per source; anything nested deeper as its JSON.
 */
ReportSummary summarizeReport(std::string_view json);

} // namespace mirelo::server

#endif
