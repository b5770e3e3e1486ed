// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportwriter.h"

#include "log.h"

using namespace mirelo::server;

namespace {
// Bounds the time one commit holds the reports behind it.
constexpr size_t maximumBatch = 1000;
} // namespace

ReportWriter::ReportWriter(std::unique_ptr<Store> store, bool createProducts, CommitObserver observer)
    : store(std::move(store))
    , createProducts(createProducts)
    , observer(std::move(observer))
    , thread([this] { run(); })
{}

ReportWriter::~ReportWriter()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void ReportWriter::submit(Report report, Done done)
{
    {
        const std::lock_guard lock(mutex);
        queueDepth.fetch_add(1, std::memory_order_relaxed);
        queueBytes.fetch_add(report.json.size(), std::memory_order_relaxed);
        queue.push_back({std::move(report), std::move(done)});
    }
    wake.notify_one();
}

void ReportWriter::run()
{
    std::vector<Pending> batch;
    std::unique_lock lock(mutex);
    while (true) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty())
            break;
        if (queue.size() <= maximumBatch) {
            batch.swap(queue);
        } else {
            batch.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.begin() + maximumBatch));
            queue.erase(queue.begin(), queue.begin() + maximumBatch);
        }
        lock.unlock();
        write(batch);
        batch.clear();
        lock.lock();
    }
}

void ReportWriter::write(std::vector<Pending> &batch)
{
    std::vector<Report> reports;
    reports.reserve(batch.size());
    size_t bytes = 0;
    for (Pending &pending : batch) {
        bytes += pending.report.json.size();
        reports.push_back(std::move(pending.report));
    }
    queueDepth.fetch_sub(batch.size(), std::memory_order_relaxed);
    queueBytes.fetch_sub(bytes, std::memory_order_relaxed);
    bool stored = true;
    const auto started = std::chrono::steady_clock::now();
    try {
        store->insertReports(reports, createProducts);
    } catch (const StoreError &error) {
        logLine(std::string("cannot store reports: ") + error.what());
        stored = false;
    }
    if (observer)
        observer(batch.size(), std::chrono::steady_clock::now() - started, stored);
    for (Pending &pending : batch)
        pending.done(stored);
}
