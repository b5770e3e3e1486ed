// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The durable floor of report ingestion: the store alone (SQLite in WAL mode with
// synchronous=FULL, or PostgreSQL over one connection) inserting the rows the server
// stored, in transactions of the server's batch size, with nothing of the server between.
//
// Usage: bench_ingestfloor SOURCE_URL TARGET_URL BATCH SECONDS
// Takes one stored report from SOURCE_URL, inserts copies into TARGET_URL (a database the
// server made, with its schema) for SECONDS, and prints "FLOOR rows=N duration_us=D".

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "bench_ingestfloor: %s\n", message.c_str());
    std::exit(1);
}

bool isSqlite(const std::string &url)
{
    return url.rfind("sqlite://", 0) == 0;
}

std::int64_t now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct Row
{
    std::string product;
    std::string data;
};

class Sqlite
{
public:
    explicit Sqlite(const std::string &url)
    {
        if (sqlite3_open(url.substr(9).c_str(), &db) != SQLITE_OK)
            die(sqlite3_errmsg(db));
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
    }
    ~Sqlite() { sqlite3_close(db); }
    void run(const char *sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            die(sqlite3_errmsg(db));
    }
    Row sample()
    {
        sqlite3_stmt *statement = prepare("SELECT product, data FROM reports LIMIT 1");
        if (sqlite3_step(statement) != SQLITE_ROW)
            die("the source holds no report");
        Row row{reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))};
        sqlite3_finalize(statement);
        return row;
    }
    void insertBatches(const Row &row, int batch, Clock::time_point end, long &rows)
    {
        sqlite3_stmt *insert = prepare("INSERT INTO reports (product, received_at, data) VALUES (?, ?, ?)");
        while (Clock::now() < end) {
            run("BEGIN IMMEDIATE");
            for (int i = 0; i < batch; ++i) {
                sqlite3_bind_text(insert, 1, row.product.data(), int(row.product.size()), SQLITE_STATIC);
                sqlite3_bind_int64(insert, 2, now());
                sqlite3_bind_text(insert, 3, row.data.data(), int(row.data.size()), SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    die(sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
            run("COMMIT");
            rows += batch;
        }
        sqlite3_finalize(insert);
    }

private:
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            die(sqlite3_errmsg(db));
        return statement;
    }
    sqlite3 *db = nullptr;
};

class Postgres
{
public:
    explicit Postgres(const std::string &url)
        : connection(PQconnectdb(url.c_str()))
    {
        if (PQstatus(connection) != CONNECTION_OK)
            die(PQerrorMessage(connection));
    }
    ~Postgres() { PQfinish(connection); }
    void run(const char *sql)
    {
        PGresult *result = PQexec(connection, sql);
        check(result);
        PQclear(result);
    }
    Row sample()
    {
        PGresult *result = PQexec(connection, "SELECT product, data FROM reports LIMIT 1");
        check(result);
        if (PQntuples(result) != 1)
            die("the source holds no report");
        Row row{PQgetvalue(result, 0, 0), PQgetvalue(result, 0, 1)};
        PQclear(result);
        return row;
    }
    // One multi-row INSERT per transaction, as a client of PostgreSQL would write a batch.
    void insertBatches(const Row &row, int batch, Clock::time_point end, long &rows)
    {
        std::string sql = "INSERT INTO reports (product, received_at, data) VALUES ";
        for (int i = 0; i < batch; ++i)
            sql += (i ? ", ($" : "($") + std::to_string(3 * i + 1) + ", $" + std::to_string(3 * i + 2) + ", $"
                   + std::to_string(3 * i + 3) + ")";
        PGresult *prepared = PQprepare(connection, "insert", sql.c_str(), 0, nullptr);
        check(prepared);
        PQclear(prepared);
        const auto count = std::size_t(batch);
        std::vector<std::string> times(count);
        std::vector<const char *> values(3 * count);
        while (Clock::now() < end) {
            for (int i = 0; i < batch; ++i) {
                times[size_t(i)] = std::to_string(now());
                values[size_t(3 * i)] = row.product.c_str();
                values[size_t(3 * i + 1)] = times[size_t(i)].c_str();
                values[size_t(3 * i + 2)] = row.data.c_str();
            }
            run("BEGIN");
            PGresult *result = PQexecPrepared(connection, "insert", 3 * batch, values.data(), nullptr, nullptr, 0);
            check(result);
            PQclear(result);
            run("COMMIT");
            rows += batch;
        }
    }

private:
    void check(PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            die(PQerrorMessage(connection));
    }
    PGconn *connection;
};

template<typename Engine>
void measure(const std::string &source, const std::string &target, int batch, double seconds)
{
    const Row row = Engine(source).sample();
    Engine database(target);
    long rows = 0;
    const auto start = Clock::now();
    database.insertBatches(
        row, batch, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)), rows);
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::printf("FLOOR rows=%ld duration_us=%lld\n", rows, static_cast<long long>(elapsed));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        die("usage: bench_ingestfloor SOURCE_URL TARGET_URL BATCH SECONDS");
    const std::string source = argv[1];
    const std::string target = argv[2];
    const int batch = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    if (batch < 1 || batch > 10000 || seconds <= 0)
        die("BATCH is 1..10000 and SECONDS positive");
    if (isSqlite(source) != isSqlite(target))
        die("SOURCE_URL and TARGET_URL name the same engine");
    if (isSqlite(target))
        measure<Sqlite>(source, target, batch, seconds);
    else
        measure<Postgres>(source, target, batch, seconds);
    return 0;
}
