// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OUTAGELOG_H
#define MIRELO_SERVER_OUTAGELOG_H

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirelo::server {

/*! The log of a store's outages: one line when an outage starts, one summary when it ends,
 *  however many failures come between. Not thread-safe: its owner serialises the calls.
 */
class OutageLog
{
public:
    //! \a failing heads the first line ("cannot store reports"), \a recovering the summary.
    OutageLog(std::string failing, std::string recovering);

    //! Starts an outage with its reason; during one, does nothing.
    void failed(std::string_view reason);
    //! Counts requests refused during the outage, for its summary.
    void refused(std::uint64_t count) { refusals += count; }
    //! Ends the outage, if there is one, with its length and refusals.
    void recovered();
    //! Whether failed() was called within \a time.
    bool failedWithin(std::chrono::steady_clock::duration time) const;

private:
    const std::string failing;
    const std::string recovering;
    bool started = false;
    std::chrono::steady_clock::time_point since;
    std::optional<std::chrono::steady_clock::time_point> lastFailure;
    std::uint64_t refusals = 0;
};

} // namespace mirelo::server

#endif
