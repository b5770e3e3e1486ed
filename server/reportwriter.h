// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_REPORTWRITER_H
#define MIRELO_SERVER_REPORTWRITER_H

#include "store/store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mirelo::server {

/*! The one thread that stores reports. Reports that arrive while a commit runs wait and
 *  then share the next commit, so that many clients cost few synchronous disk writes.
 *  Each report's completion is called on the writer thread after its commit, with true,
 *  or with false when the commit failed.
 */
class ReportWriter
{
public:
    using Done = std::function<void(bool stored)>;
    //! Told on the writer thread of each commit: how many reports, how long it took, whether it succeeded.
    using CommitObserver = std::function<void(size_t reports, std::chrono::steady_clock::duration took, bool stored)>;

    ReportWriter(std::unique_ptr<Store> store, bool createProducts, CommitObserver observer = {});
    //! Stores what has been submitted, then joins the thread.
    ~ReportWriter();

    void submit(Report report, Done done);

    //! The reports waiting for their commit, and their JSON's bytes; readable from any thread.
    size_t queuedReports() const { return queueDepth.load(std::memory_order_relaxed); }
    size_t queuedBytes() const { return queueBytes.load(std::memory_order_relaxed); }

private:
    struct Pending
    {
        Report report;
        Done done;
    };

    void run();
    void write(std::vector<Pending> &batch);

    std::unique_ptr<Store> store;
    const bool createProducts;
    const CommitObserver observer;
    std::atomic<size_t> queueDepth{0};
    std::atomic<size_t> queueBytes{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Pending> queue;
    bool stopping = false;
    std::thread thread;
};

} // namespace mirelo::server

#endif
