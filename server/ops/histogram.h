// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_HISTOGRAM_H
#define MIRELO_SERVER_HISTOGRAM_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mirelo::server {

/*! Observations counted into buckets by their upper bounds, as Prometheus' histograms
 *  are; any thread may observe without a lock, and the counts may be read meanwhile.
 */
template<std::size_t Buckets>
struct Histogram
{
    std::array<double, Buckets> bounds{};
    std::array<std::atomic<std::uint64_t>, Buckets + 1> counts{}; //!< the last one past every bound
    std::atomic<std::uint64_t> sum{0}; //!< in units of 1/scale
    double scale = 1;

    void observe(double value)
    {
        const auto bucket = std::lower_bound(bounds.begin(), bounds.end(), value) - bounds.begin();
        counts[std::size_t(bucket)].fetch_add(1, std::memory_order_relaxed);
        sum.fetch_add(std::uint64_t(value * scale), std::memory_order_relaxed);
    }
};

} // namespace mirelo::server

#endif
