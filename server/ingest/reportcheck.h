// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_REPORTCHECK_H
#define MIRELO_SERVER_REPORTCHECK_H

#include <string>
#include <string_view>

namespace mirelo::server {

//! Arrays and objects nested deeper than this are refused; a report needs three levels.
inline constexpr int maximumReportDepth = 32;

struct CheckedReport
{
    std::string json; //!< the report without the white space between tokens: one line
    std::string error; //!< set when the body is refused
};

/*! Accepts a body that is one JSON object (strict JSON in valid UTF-8) nested no deeper
 *  than maximumReportDepth. Members, their order and their numbers are kept as sent.
 */
CheckedReport checkReport(std::string_view body);

} // namespace mirelo::server

#endif
