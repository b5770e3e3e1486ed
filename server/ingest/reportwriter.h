// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// ingest/ holds a report's way into the store: its check on the connection's thread, and the
// one writer thread that commits reports in batches.

#ifndef MIRELO_SERVER_REPORTWRITER_H
#define MIRELO_SERVER_REPORTWRITER_H

#include "common/workerthread.h"
#include "ops/outagelog.h"
#include "store/store.h"

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo::server {

/*! The one thread that stores reports. Reports that arrive while a commit runs wait and
 *  then share the next commit, so that many clients cost few synchronous disk writes.
 *  The reports waiting (queued or in the commit that runs) are bounded in count and in
 *  bytes, and each has a deadline for its commit: a report beyond the bounds, or whose
 *  commit has not come by its deadline, is refused and not stored. Each report's
 *  completion is called once, with true after its commit, or with false when it was
 *  refused: on the I/O thread given with it, or at once on the submitting thread when the
 *  queue is full.
 */
class ReportWriter : private WorkerThread
{
public:
    using Done = std::function<void(bool stored)>;
    //! The I/O thread that a report's completion runs on.
    using AnswerThread = boost::asio::io_context::executor_type;
    //! Called on the writer thread after each commit, with its reports, its duration and whether it stored them.
    using CommitObserver = std::function<void(std::size_t reports, std::chrono::nanoseconds duration, bool stored)>;
    enum class Refusal {
        QueueFull,
        CommitDeadline, //!< the report's commit did not come, or did not end, within its deadline
    };
    //! Called for reports refused by the writer's bounds, on the submitting thread or the writer's.
    using RefusalObserver = std::function<void(Refusal reason, std::size_t reports)>;
    struct Limits
    {
        std::size_t reports = 10000;
        std::size_t bytes = 64 * 1024 * 1024;
        std::chrono::milliseconds commitDeadline{10000};
    };

    ReportWriter(std::unique_ptr<Store> store, bool createProducts, Limits limits, CommitObserver observer = {},
                 RefusalObserver refusalObserver = {});
    /*! Stores what has been submitted (each within its deadline), joins the thread and
     *  logs how many reports it stored in how many commits.
     */
    ~ReportWriter() override;

    //! Makes the report's summary where it has none, on the submitting thread.
    void submit(Report report, AnswerThread thread, Done done);
    /*! Refuses the reports submitted from now on, as when the queue is full; those already
     *  submitted are still stored. For a stop that must not store what it leaves unanswered.
     */
    void refuseNew();

    //! The reports waiting for their commit, and their bytes.
    std::size_t waitingReports() const;
    std::size_t waitingBytes() const;
    //! The reports stored since the start.
    std::uint64_t storedReports() const;
    //! Whether a report was refused for the writer's bounds or a failed commit within \a time.
    bool refusedWithin(std::chrono::steady_clock::duration time) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Pending
    {
        Report report;
        AnswerThread thread;
        Done done;
        Clock::time_point deadline;
    };
    using Batch = std::vector<Pending>;
    struct InFlight
    {
        Batch pending;
        std::size_t bytes = 0;
        std::size_t firstLive = 0; //!< the ones before it were past their deadline and are not sent
        std::vector<Report> reports; //!< sent to the store
        bool sent = false;
        Clock::time_point started;
    };

    void run(std::unique_lock<std::mutex> &lock) override;
    //! Sends the live reports of \a batch to the store, after those of \a before (when not null).
    void send(InFlight &batch, const InFlight *before);
    //! Waits for the commit of a batch sent; answers the store's complaint, empty on success.
    std::string await(InFlight &batch);
    /*! Releases the batch's place in the queue and answers its reports. Answers whether it
     *  failed for a commit that came too late, its own or, when \a behindLate, the one of
     *  the batch before it.
     */
    bool settle(InFlight &batch, const std::string &failure, bool behindLate);

    std::unique_ptr<Store> store;
    const bool createProducts;
    const Limits limits;
    const CommitObserver observer;
    const RefusalObserver refusalObserver;
    std::vector<Pending> queue;
    std::size_t waiting = 0;
    std::size_t bytesWaiting = 0;
    std::uint64_t stored = 0;
    std::uint64_t commits = 0;
    bool refusing = false;
    OutageLog outages{"cannot store reports", "storing reports again"};
};

} // namespace mirelo::server

#endif
