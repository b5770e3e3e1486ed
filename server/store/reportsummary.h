// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_REPORTSUMMARY_H
#define MIRELO_SERVER_REPORTSUMMARY_H

#include <cstddef>
#include <cstdint>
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
    std::string_view source;
    std::string_view label;
};

//! What one report adds to the statistics.
class ReportSummary
{
public:
    //! The sources in the order of the report, each name once.
    std::size_t size() const { return spans.size(); }
    //! Views into the summary, valid while it lives.
    SourceValue operator[](std::size_t index) const
    {
        const Span &span = spans[index];
        const std::string_view all(text);
        return {all.substr(span.source, span.sourceSize), all.substr(span.label, span.labelSize)};
    }
    bool otherSources = false; //!< the report carries sources beyond those listed

private:
    friend ReportSummary summarizeReport(std::string_view json);

    // Offsets into one text of all names and labels: a summary is made for every report
    // received, and one allocation for its texts is much cheaper than one per text (see
    // summarizeReport() for what that is worth).
    struct Span
    {
        std::uint32_t source;
        std::uint32_t sourceSize;
        std::uint32_t label;
        std::uint32_t labelSize;
    };
    std::string text;
    std::vector<Span> spans;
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
