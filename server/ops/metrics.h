// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_METRICS_H
#define MIRELO_SERVER_METRICS_H

#include "histogram.h"
#include "http/route.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace mirelo::server {

//! Why the server turned a client away.
enum class Refusal {
    Malformed,
    HeaderTooLarge,
    BodyTooLarge,
    TransferCoding,
    PendingBytes, //!< the budget for unfinished requests was spent
    ConnectionCap, //!< at the cap with no connection to make room
    Evicted, //!< closed at the cap to let a newer connection in
    HeaderTimeout,
    RequestTimeout,
    WriterQueueFull, //!< the reports waiting for their commit were at their bound
    CommitDeadline, //!< a report was not committed within its deadline
};
inline constexpr std::size_t refusalCount = std::size_t(Refusal::CommitDeadline) + 1;

/*! What the server has done, for GET /metrics in Prometheus' text format. Counters are
 *  atomics that the I/O and writer threads bump without locking; the gauges are read
 *  from their owners when the page is written.
 */
class Metrics
{
public:
    struct Gauges
    {
        std::size_t connections = 0;
        std::size_t connectionLimit = 0;
        std::size_t pendingBytes = 0;
        std::size_t pendingBytesLimit = 0;
        std::size_t writerQueueReports = 0;
        std::size_t writerQueueBytes = 0;
        std::uint64_t reportsStored = 0;
    };

    Metrics();

    //! A request answered with \a status, \a took after its first byte.
    void countRequest(Route route, unsigned status, std::chrono::steady_clock::duration took);
    void countRefusal(Refusal reason, std::size_t count = 1);
    void countCommit(std::size_t reports, std::chrono::steady_clock::duration took, bool stored);

    std::string page(const Gauges &gauges) const;

private:
    //! The statuses counted by their code, and one place for any other.
    static constexpr std::size_t statusSlots = 16;
    std::array<std::array<std::atomic<std::uint64_t>, statusSlots>, routeCount> requests{};
    std::array<std::atomic<std::uint64_t>, refusalCount> refusals{};
    std::atomic<std::uint64_t> failedCommits{0};
    std::array<Histogram<13>, routeCount> requestSeconds;
    Histogram<10> batchSizes;
    Histogram<12> commitSeconds;
};

} // namespace mirelo::server

#endif
