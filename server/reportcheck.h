#ifndef MIRELO_SERVER_REPORTCHECK_H
#define MIRELO_SERVER_REPORTCHECK_H

#include <optional>
#include <string>
#include <string_view>

namespace mirelo::server {

//! Arrays and objects nested deeper than this are refused; a report needs three levels.
inline constexpr int maximumReportDepth = 32;

struct CheckedReport
{
    std::string json; //!< compact, one line
    std::string error; //!< set when the body is refused
};

//! Accepts a body that is one JSON object nested no deeper than maximumReportDepth.
CheckedReport checkReport(std::string_view body);

} // namespace mirelo::server

#endif
