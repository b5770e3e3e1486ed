// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportwriter.h"

#include "ops/log.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <deque>

using namespace mirelo::server;

namespace {

// Bounds the time one commit holds the reports behind it.
constexpr size_t maximumBatch = 1000;

std::size_t bytesOf(const Report &report)
{
    return report.product.size() + report.json.size();
}

} // namespace

ReportWriter::ReportWriter(std::unique_ptr<Store> store, bool createProducts, Limits limits, CommitObserver observer,
                           RefusalObserver refusalObserver)
    : store(std::move(store))
    , createProducts(createProducts)
    , limits(limits)
    , observer(std::move(observer))
    , refusalObserver(std::move(refusalObserver))
{
    start();
}

ReportWriter::~ReportWriter()
{
    stop();
    if (commits > 0)
        logLine("stored " + std::to_string(stored) + " reports in " + std::to_string(commits) + " commits");
}

void ReportWriter::submit(Report report, AnswerThread thread, Done done)
{
    // Made here rather than in the one writer thread, which commits for every connection.
    if (!report.summary)
        report.summary = summarizeReport(report.json);
    const std::size_t bytes = bytesOf(report);
    // While stopping a report is refused too, but not for the bounds: no outage, no count.
    bool full = false;
    {
        const std::lock_guard lock(mutex);
        if (!refusing) {
            if (waiting < limits.reports && bytesWaiting + bytes <= limits.bytes) {
                ++waiting;
                bytesWaiting += bytes;
                queue.push_back(
                    {std::move(report), std::move(thread), std::move(done), Clock::now() + limits.commitDeadline});
                wake.notify_one();
                return;
            }
            outages.failed("the reports waiting for their commit fill the queue (" + std::to_string(waiting)
                           + " reports, " + std::to_string(bytesWaiting) + " bytes); answering 503");
            outages.refused(1);
            full = true;
        }
    }
    if (full && refusalObserver)
        refusalObserver(Refusal::QueueFull, 1);
    done(false);
}

void ReportWriter::refuseNew()
{
    const std::lock_guard lock(mutex);
    refusing = true;
}

std::size_t ReportWriter::waitingReports() const
{
    const std::lock_guard lock(mutex);
    return waiting;
}

std::size_t ReportWriter::waitingBytes() const
{
    const std::lock_guard lock(mutex);
    return bytesWaiting;
}

std::uint64_t ReportWriter::storedReports() const
{
    const std::lock_guard lock(mutex);
    return stored;
}

bool ReportWriter::refusedWithin(std::chrono::steady_clock::duration time) const
{
    const std::lock_guard lock(mutex);
    return outages.failedWithin(time);
}

void ReportWriter::run(std::unique_lock<std::mutex> &lock)
{
    // A store that takes the next batch while the one before commits (PostgreSQL) gets it
    // before the writer waits for that commit.
    const std::size_t depth = store->transactionsInFlight();
    std::deque<InFlight> inFlight;
    // A batch sent behind one whose commit came too late fails with it, as the store's
    // connection is closed for that deadline: its reports are refused for the same reason.
    bool behindLate = false;
    while (true) {
        if (inFlight.empty()) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
        }
        if (!queue.empty() && inFlight.size() < depth) {
            InFlight batch;
            const auto end = queue.begin() + std::ptrdiff_t(std::min(queue.size(), maximumBatch));
            batch.pending.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(end));
            queue.erase(queue.begin(), end);
            lock.unlock();
            send(batch, inFlight.empty() ? nullptr : &inFlight.front());
            inFlight.push_back(std::move(batch));
        } else {
            lock.unlock();
            InFlight &oldest = inFlight.front();
            const std::string failure = oldest.sent ? await(oldest) : std::string();
            const bool late = settle(oldest, failure, behindLate);
            inFlight.pop_front();
            behindLate = late && !inFlight.empty();
        }
        lock.lock();
    }
}

void ReportWriter::send(InFlight &batch, const InFlight *before)
{
    for (const Pending &pending : batch.pending)
        batch.bytes += bytesOf(pending.report);
    // Reports queue in order of arrival, so those past their deadline lead the batch.
    const auto now = Clock::now();
    const auto live = std::find_if(batch.pending.begin(), batch.pending.end(),
                                   [now](const Pending &pending) { return pending.deadline > now; });
    batch.firstLive = size_t(live - batch.pending.begin());
    if (live == batch.pending.end())
        return;
    std::vector<Report> &reports = batch.reports;
    reports.reserve(size_t(batch.pending.end() - live));
    for (auto pending = live; pending != batch.pending.end(); ++pending)
        reports.push_back(std::move(pending->report));
    // Sending may wait for the store, which must not hold the batch before past its deadline.
    store->setDeadline(before && before->sent ? before->pending[before->firstLive].deadline : live->deadline);
    batch.started = Clock::now();
    store->sendReports(reports, createProducts);
    batch.sent = true;
}

std::string ReportWriter::await(InFlight &batch)
{
    store->setDeadline(batch.pending[batch.firstLive].deadline);
    std::string failure;
    try {
        store->awaitReports();
    } catch (const StoreError &error) {
        failure = error.what();
    }
    if (observer)
        observer(batch.reports.size(), Clock::now() - batch.started, failure.empty());
    return failure;
}

bool ReportWriter::settle(InFlight &inFlight, const std::string &failure, bool behindLate)
{
    Batch &batch = inFlight.pending;
    const std::size_t bytes = inFlight.bytes;
    const auto committed = batch.begin() + std::ptrdiff_t(inFlight.firstLive);
    const bool storedAll = failure.empty();
    const auto refused = size_t(storedAll ? committed - batch.begin() : batch.end() - batch.begin());
    {
        const std::lock_guard lock(mutex);
        waiting -= batch.size();
        bytesWaiting -= bytes;
        stored += batch.size() - refused;
        commits += storedAll && refused < batch.size() ? 1 : 0;
        if (!storedAll)
            outages.failed(failure);
        else if (refused > 0)
            outages.failed("reports waited longer than their commit deadline");
        outages.refused(refused);
        // Under a steady overload the queue fills again at once: the outage ends once it has room.
        if (storedAll && refused < batch.size() && waiting <= limits.reports / 2 && bytesWaiting <= limits.bytes / 2)
            outages.recovered();
    }
    // A failed commit that ran into its deadline is the store's stall, not its error.
    const bool pastDeadline = !storedAll && (behindLate || Clock::now() >= committed->deadline);
    if (refusalObserver) {
        const auto late = size_t((pastDeadline ? batch.end() : committed) - batch.begin());
        if (late > 0)
            refusalObserver(Refusal::CommitDeadline, late);
    }
    for (std::size_t i = 0; i < batch.size(); ++i)
        boost::asio::post(batch[i].thread, [done = std::move(batch[i].done), stored = i >= refused] { done(stored); });
    return pastDeadline;
}
