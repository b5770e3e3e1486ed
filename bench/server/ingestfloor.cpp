// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The durable floor of report ingestion: the store alone (SQLite in WAL mode with
// synchronous=FULL, or PostgreSQL over one connection) doing what a commit of the server
// does, in transactions of the server's batch size, one after the other, with nothing of
// the server between: insert the rows, add them to the dashboard's daily counts, commit.
//
// Usage: bench_ingestfloor SOURCE_URL TARGET_URL BATCH SECONDS [bare]
// Takes one stored report from SOURCE_URL, inserts copies into TARGET_URL (a database the
// server made, with its schema) for SECONDS, and prints "FLOOR rows=N duration_us=D".
// With "bare" the daily counts are left out, which the server's commits cannot do.

#include "store/opendatabase.h"
#include "store/reportsummary.h"
#include "store/rollups.h"
#include "store/store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace mirelo::server;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "bench_ingestfloor: %s\n", message.c_str());
    std::exit(1);
}

std::int64_t now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Report sample(Database &db)
{
    Report report;
    db.query("SELECT product, data FROM reports LIMIT 1", {}, [&](const Row &row) {
        report.product = std::string(row.text(0));
        report.json = std::string(row.text(1));
    });
    if (report.json.empty())
        die("the source holds no report");
    // As the server's request threads make it, before the commit.
    report.summary = summarizeReport(report.json);
    return report;
}

void insertBatches(Database &db, const Report &sample, int batch, bool bare, Clock::time_point end, long &rows)
{
    // SQLite takes one prepared row after the other; PostgreSQL one multi-row INSERT per
    // transaction, as a client of PostgreSQL would write a batch.
    const size_t perStatement = db.engineName() == "SQLite" ? 1 : size_t(batch);
    const std::string sql = "INSERT INTO reports (product, received_at, data) VALUES " + rowParameters(3, perStatement);
    RollupUpkeep rollups;
    std::vector<Report> reports(size_t(batch), sample);
    Database::Values values;
    while (Clock::now() < end) {
        const std::int64_t time = now();
        for (Report &report : reports)
            report.receivedAt = time;
        db.beginWrite();
        for (size_t first = 0; first < reports.size(); first += perStatement) {
            values.clear();
            for (size_t i = first; i < first + perStatement; ++i)
                values.insert(values.end(), {reports[i].product, reports[i].receivedAt, reports[i].json});
            db.execute(sql, values);
        }
        if (!bare)
            rollups.addReports(db, reports);
        db.commit();
        rows += batch;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "bare"))
        die("usage: bench_ingestfloor SOURCE_URL TARGET_URL BATCH SECONDS [bare]");
    const std::string source = argv[1];
    const std::string target = argv[2];
    const int batch = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    if (batch < 1 || batch > 10000 || seconds <= 0)
        die("BATCH is 1..10000 and SECONDS positive");
    try {
        const Report report = sample(*openDatabase(source));
        const auto database = openDatabase(target);
        if (database->engineName() != openDatabase(source)->engineName())
            die("SOURCE_URL and TARGET_URL name the same engine");
        long rows = 0;
        const auto start = Clock::now();
        insertBatches(*database, report, batch, argc == 6,
                      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
                      rows);
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        std::printf("FLOOR rows=%ld duration_us=%lld\n", rows, static_cast<long long>(elapsed));
    } catch (const StoreError &error) {
        die(error.what());
    }
    return 0;
}
