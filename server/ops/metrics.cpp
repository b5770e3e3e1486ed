// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "metrics.h"

#include "processfigures.h"

#include <algorithm>
#include <cstdio>

using namespace mirelo::server;

namespace {

// The statuses the server answers with; the last place counts any other.
constexpr std::array<unsigned, 15> statuses{200, 204, 301, 307, 400, 401, 403, 404, 405, 408, 413, 431, 500, 501, 503};

// Indexed by the Refusal value that countRefusal() counts under, so the order must be the enum's,
// or a count appears under another reason's name.
constexpr std::array<std::string_view, refusalCount> refusalNames{
    "malformed", "header_too_large", "body_too_large",  "transfer_coding",   "pending_bytes",   "connection_cap",
    "evicted",   "header_timeout",   "request_timeout", "writer_queue_full", "commit_deadline",
};

std::size_t statusIndex(unsigned status)
{
    // For a status not listed, find() gives the end, whose distance is the table's size: 404 gives
    // 7, while 418 gives 15, the place that page() labels "other".
    return std::size_t(std::find(statuses.begin(), statuses.end(), status) - statuses.begin());
}

std::string number(double value)
{
    char text[32];
    // Fifteen significant digits print a bound such as 0.1 as 0.1, without the tail of its binary
    // form, and whole counts of up to fifteen digits exactly.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Belongs once before all samples of a name, so a metric with several label sets calls it outside
// its loop.
void describe(std::string &page, std::string_view name, std::string_view type, std::string_view help)
{
    page.append("# HELP ").append(name).append(" ").append(help).append("\n");
    page.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// The labels must come already quoted and joined by commas, as they are copied unchanged. Without
// any, the braces are left out too.
void sample(std::string &page, std::string_view name, std::string_view labels, double value)
{
    page.append(name);
    if (!labels.empty())
        page.append("{").append(labels).append("}");
    page.append(" ").append(number(value)).append("\n");
}

// The samples of one histogram, with \a labels besides its buckets' bounds.
template<std::size_t Buckets>
void histogramSamples(std::string &page, std::string_view name, const std::string &labels,
                      const Histogram<Buckets> &histogram)
{
    const std::string bucket = std::string(name) + "_bucket";
    // The comma joins the caller's labels to the bucket's own, as in route="x",le="0.005".
    const std::string before = labels.empty() ? std::string() : labels + ",";
    // observe() counts a value in a single bucket, whereas Prometheus expects each bucket to
    // include the ones below it: counts of 2, 3 and 1 are written as 2, 5 and 6.
    std::uint64_t cumulative = 0;
    // Runs one step past the bounds, for the last count, which is written as +Inf.
    for (std::size_t i = 0; i <= Buckets; ++i) {
        cumulative += histogram.counts[i].load(std::memory_order_relaxed);
        const std::string bound = i < Buckets ? number(histogram.bounds[i]) : "+Inf";
        sample(page, bucket, before + "le=\"" + bound + "\"", double(cumulative));
    }
    // The sum is kept as an integer in units of 1/scale: 2500 at a scale of 1e6 is written as
    // 0.0025.
    sample(page, std::string(name) + "_sum", labels,
           double(histogram.sum.load(std::memory_order_relaxed)) / histogram.scale);
    // Uses the running total instead of reading the counts again, so that it equals the +Inf
    // bucket even while other threads observe. The sum is read separately and may differ by an
    // observation under way.
    sample(page, std::string(name) + "_count", labels, double(cumulative));
}

// For a histogram with a single set of labels; the one split by route writes its description once
// and calls histogramSamples() per route.
template<std::size_t Buckets>
void histogram(std::string &page, std::string_view name, std::string_view help, const Histogram<Buckets> &histogram)
{
    describe(page, name, "histogram", help);
    histogramSamples(page, name, {}, histogram);
}

void processSeries(std::string &page)
{
    // Read once, so that all the series below come from the same call.
    const ProcessFigures figures = processFigures();
    const auto series = [&](std::string_view name, std::string_view type, std::string_view help, double value) {
        describe(page, name, type, help);
        sample(page, name, {}, value);
    };
    series("process_cpu_seconds_total", "counter", "User and system CPU time spent in seconds.", figures.cpuSeconds);
    series("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.", figures.residentBytes);
    series("process_virtual_memory_bytes", "gauge", "Virtual memory size in bytes.", figures.virtualBytes);
    series("process_open_fds", "gauge", "Number of open file descriptors.", figures.openDescriptors);
    series("process_max_fds", "gauge", "Maximum number of open file descriptors.", figures.maxDescriptors);
    series("process_start_time_seconds", "gauge", "Start time of the process since unix epoch in seconds.",
           figures.startTime);
}

} // namespace

Metrics::Metrics()
{
    // The extra slot is the one for "other". A status added to the list without widening
    // statusSlots stops the build, where statusIndex() would otherwise give an index past the last
    // slot.
    static_assert(statuses.size() + 1 == statusSlots);
    // Bounds must ascend, since observe() finds the bucket by binary search, and each includes its
    // own value: a batch of 5 counts under 5, one of 6 under 10. They are plain values, set here
    // before anything is observed.
    batchSizes.bounds = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    commitSeconds.bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 5};
    // Commit times summed in microseconds.
    commitSeconds.scale = 1e6;
    // observe() cuts the scaled value to an integer, so at a scale of 1 a request under a second
    // would add nothing to the sum; at 1e6, 0.25 seconds add 250000.
    for (Histogram<13> &route : requestSeconds) {
        route.bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 10};
        route.scale = 1e6;
    }
}

void Metrics::countRequest(Route route, unsigned status, std::chrono::steady_clock::duration took)
{
    // Relaxed order is enough here and in the other counters: each is a tally of its own, and no
    // other data is published through it.
    requests[std::size_t(route)][statusIndex(status)].fetch_add(1, std::memory_order_relaxed);
    requestSeconds[std::size_t(route)].observe(std::chrono::duration<double>(took).count());
}

void Metrics::countRefusal(Refusal reason, std::size_t count)
{
    refusals[std::size_t(reason)].fetch_add(count, std::memory_order_relaxed);
}

void Metrics::countCommit(std::size_t reports, std::chrono::steady_clock::duration took, bool stored)
{
    // A failed commit still enters both histograms below, so their counts are of commits tried,
    // not of those that stored.
    if (!stored)
        failedCommits.fetch_add(1, std::memory_order_relaxed);
    batchSizes.observe(double(reports));
    commitSeconds.observe(std::chrono::duration<double>(took).count());
}

std::string Metrics::page(const Gauges &gauges) const
{
    std::string page;
    describe(page, "mirelo_http_requests_total", "counter", "Requests answered, by route pattern and status.");
    for (std::size_t route = 0; route < routeCount; ++route) {
        for (std::size_t status = 0; status <= statuses.size(); ++status) {
            // A pair of route and status gets no line until its first request. The loop's last
            // step, at statuses.size(), reads the slot for "other".
            const std::uint64_t count = requests[route][status].load(std::memory_order_relaxed);
            if (count == 0)
                continue;
            const std::string code = status < statuses.size() ? std::to_string(statuses[status]) : "other";
            sample(page, "mirelo_http_requests_total",
                   "route=\"" + std::string(routePattern(Route(route))) + "\",status=\"" + code + "\"", double(count));
        }
    }
    describe(page, "mirelo_http_request_duration_seconds", "histogram",
             "Time from a request's first byte to its answer, by route pattern.");
    for (std::size_t route = 0; route < routeCount; ++route) {
        const auto &counts = requestSeconds[route].counts;
        // Spares a route without requests its 16 lines of zeros: 13 bounds, +Inf, sum and count.
        if (std::all_of(counts.begin(), counts.end(), [](const auto &count) { return count.load() == 0; }))
            continue;
        histogramSamples(page, "mirelo_http_request_duration_seconds",
                         "route=\"" + std::string(routePattern(Route(route))) + "\"", requestSeconds[route]);
    }
    describe(page, "mirelo_http_refusals_total", "counter",
             "Clients turned away or cut off by the server's bounds, by reason.");
    // Unlike the requests, each reason is written even at zero, so that its series is there before
    // the first refusal.
    for (std::size_t reason = 0; reason < refusalCount; ++reason)
        sample(page, "mirelo_http_refusals_total", "reason=\"" + std::string(refusalNames[reason]) + "\"",
               double(refusals[reason].load(std::memory_order_relaxed)));
    describe(page, "mirelo_http_open_connections", "gauge", "Client connections open.");
    // The gauges are values the caller took beforehand, while the counters are read as the page is
    // built, so the page is not a picture of one instant.
    sample(page, "mirelo_http_open_connections", {}, double(gauges.connections));
    describe(page, "mirelo_http_connection_limit", "gauge",
             "Open connections at most; past it the slowest are closed.");
    sample(page, "mirelo_http_connection_limit", {}, double(gauges.connectionLimit));
    describe(page, "mirelo_http_pending_request_bytes", "gauge", "Bytes held for requests not yet read whole.");
    sample(page, "mirelo_http_pending_request_bytes", {}, double(gauges.pendingBytes));
    describe(page, "mirelo_http_pending_request_bytes_limit", "gauge",
             "The budget for requests not yet read whole; past it they get 503.");
    sample(page, "mirelo_http_pending_request_bytes_limit", {}, double(gauges.pendingBytesLimit));

    describe(page, "mirelo_reports_stored_total", "counter", "Reports committed to the store.");
    sample(page, "mirelo_reports_stored_total", {}, double(gauges.reportsStored));
    describe(page, "mirelo_commit_failures_total", "counter", "Commits of a batch of reports that failed.");
    sample(page, "mirelo_commit_failures_total", {}, double(failedCommits.load(std::memory_order_relaxed)));
    histogram(page, "mirelo_commit_batch_size", "Reports per commit.", batchSizes);
    histogram(page, "mirelo_commit_duration_seconds",
              "How long each commit took, from the sending of its batch (on PostgreSQL behind the batch before it) to "
              "its end.",
              commitSeconds);
    describe(page, "mirelo_writer_queue_reports", "gauge", "Reports waiting for their commit.");
    sample(page, "mirelo_writer_queue_reports", {}, double(gauges.writerQueueReports));
    describe(page, "mirelo_writer_queue_bytes", "gauge", "Bytes of the reports waiting for their commit.");
    sample(page, "mirelo_writer_queue_bytes", {}, double(gauges.writerQueueBytes));
    describe(page, "mirelo_build_info", "gauge", "The version of the server, in its label; always 1.");
    // The macro must be a string literal, as it is joined to its neighbours at compile time.
    sample(page, "mirelo_build_info", "version=\"" MIRELO_SERVER_VERSION "\"", 1);
    processSeries(page);
    return page;
}
