// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportwriter.h"

#include "log.h"

#include <algorithm>

using namespace mirelo::server;

namespace {

// Bounds the time one commit holds the reports behind it.
constexpr size_t maximumBatch = 1000;

// submit() adds this size and settle() takes it off again, so both sides must measure a report the
// same way.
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
    // Comes first because the totals below are read without the mutex.
    stop();
    if (commits > 0)
        logLine("stored " + std::to_string(stored) + " reports in " + std::to_string(commits) + " commits");
}

void ReportWriter::submit(Report report, Done done)
{
    // Measured before the report is moved into the queue.
    const std::size_t bytes = bytesOf(report);
    {
        const std::lock_guard lock(mutex);
        // Both totals include the batch being committed, since settle() lowers them only
        // afterwards. With a limit of 1000 bytes and 900 waiting, a report of 100 fits and one of
        // 101 is refused.
        if (waiting < limits.reports && bytesWaiting + bytes <= limits.bytes) {
            ++waiting;
            bytesWaiting += bytes;
            // The deadline runs from arrival, so time spent in the queue counts against it.
            queue.push_back({std::move(report), std::move(done), Clock::now() + limits.commitDeadline});
            wake.notify_one();
            return;
        }
        outages.failed("the reports waiting for their commit fill the queue (" + std::to_string(waiting) + " reports, "
                       + std::to_string(bytesWaiting) + " bytes); answering 503");
        outages.refused(1);
    }
    // The callbacks run after the mutex is released, so one that calls waitingReports() does not
    // deadlock.
    if (refusalObserver)
        refusalObserver(Refusal::QueueFull, 1);
    done(false);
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

// Expects the mutex to be held on entry; it is released while a batch is committed and settled, so
// that submit() can go on queueing.
void ReportWriter::run(std::unique_lock<std::mutex> &lock)
{
    Batch batch;
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        // Reached with an empty queue only when stopping; reports still queued then are processed
        // first.
        if (queue.empty())
            return;
        // 2500 queued reports are taken as batches of 1000, 1000 and 500.
        const auto end = queue.begin() + std::ptrdiff_t(std::min(queue.size(), maximumBatch));
        batch.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(end));
        queue.erase(queue.begin(), end);
        lock.unlock();
        // Summed now because commit() moves the reports out of the batch.
        std::size_t bytes = 0;
        for (const Pending &pending : batch)
            bytes += bytesOf(pending.report);

        // Reports queue in order of arrival, so those past their deadline lead the batch.
        const auto now = Clock::now();
        // The first report still in time: with deadlines 5, 8 and 12 at time 8, it is the third.
        const auto live =
            std::find_if(batch.begin(), batch.end(), [now](const Pending &pending) { return pending.deadline > now; });
        const std::string failure = live == batch.end() ? std::string() : commit(batch, live);
        settle(batch, bytes, live, failure);
        batch.clear();
        lock.lock();
    }
}

// Stores the reports from first on and returns an empty string, or the store's error. The batch
// keeps its callbacks and deadlines, which settle() needs.
std::string ReportWriter::commit(Batch &batch, Batch::iterator first)
{
    std::vector<Report> reports;
    reports.reserve(size_t(batch.end() - first));
    for (auto pending = first; pending != batch.end(); ++pending)
        reports.push_back(std::move(pending->report));
    // The first live report has the earliest deadline, so it bounds the commit for all of them.
    store->setDeadline(first->deadline);
    const auto started = Clock::now();
    try {
        store->insertReports(reports, createProducts);
    } catch (const StoreError &error) {
        if (observer)
            observer(reports.size(), Clock::now() - started, false);
        return error.what();
    }
    if (observer)
        observer(reports.size(), Clock::now() - started, true);
    return {};
}

void ReportWriter::settle(Batch &batch, std::size_t bytes, Batch::iterator committed, const std::string &failure)
{
    const bool storedAll = failure.empty();
    // The refused reports lead the batch. Of 10 with 3 late, a successful commit refuses 3 and a
    // failed one all 10.
    const auto refused = size_t(storedAll ? committed - batch.begin() : batch.end() - batch.begin());
    {
        const std::lock_guard lock(mutex);
        waiting -= batch.size();
        bytesWaiting -= bytes;
        stored += batch.size() - refused;
        // A batch that was late as a whole made no commit and is not counted.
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
    if (refusalObserver) {
        // A failed commit that ran into its deadline is the store's stall, not its error.
        const bool pastDeadline = !storedAll && Clock::now() >= committed->deadline;
        // After a failure before the deadline, only the reports that were already late are told as
        // such. Reading committed->deadline relies on run() giving a failure only when a live
        // report exists.
        const auto late = size_t((pastDeadline ? batch.end() : committed) - batch.begin());
        if (late > 0)
            refusalObserver(Refusal::CommitDeadline, late);
    }
    std::vector<Done> dones;
    dones.reserve(batch.size());
    for (Pending &pending : batch)
        dones.push_back(std::move(pending.done));
    // Handed to the loop of Answers, so that slow callbacks do not hold up the next commit.
    answers.post(std::move(dones), refused);
}

ReportWriter::Answers::Answers()
{
    start();
}

ReportWriter::Answers::~Answers()
{
    stop();
}

void ReportWriter::Answers::post(std::vector<Done> dones, std::size_t firstStored)
{
    {
        const std::lock_guard lock(mutex);
        commits.push_back({std::move(dones), firstStored});
    }
    wake.notify_one();
}

void ReportWriter::Answers::run(std::unique_lock<std::mutex> &lock)
{
    while (true) {
        wake.wait(lock, [this] { return stopping || !commits.empty(); });
        // As in the writer's loop, stopping ends it only once the queued answers are given.
        if (commits.empty())
            return;
        Commit commit = std::move(commits.front());
        commits.pop_front();
        lock.unlock();
        // With firstStored 3 of 10, callbacks 0 to 2 get false and 3 to 9 true; with firstStored
        // 10, all get false. The mutex is free meanwhile, so post() need not wait for them.
        for (std::size_t i = 0; i < commit.dones.size(); ++i)
            commit.dones[i](i >= commit.firstStored);
        lock.lock();
    }
}
