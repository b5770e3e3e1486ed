// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportwriter.h"

#include "log.h"

using namespace mirelo::server;

namespace {
// Bounds the time one commit holds the reports behind it.
constexpr size_t maximumBatch = 1000;
} // namespace

ReportWriter::ReportWriter(std::unique_ptr<Store> store, bool createProducts)
    : store(std::move(store))
    , createProducts(createProducts)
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
    for (Pending &pending : batch)
        reports.push_back(std::move(pending.report));
    bool stored = true;
    try {
        store->insertReports(reports, createProducts);
    } catch (const StoreError &error) {
        logLine(std::string("cannot store reports: ") + error.what());
        stored = false;
    }
    for (Pending &pending : batch)
        pending.done(stored);
}
