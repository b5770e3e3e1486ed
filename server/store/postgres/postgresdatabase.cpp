// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgresdatabase.h"

#include "postgreslistener.h"

#include <libpq-fe.h>

using namespace mirelo::server;

PostgresDatabase::PostgresDatabase(const std::string &url, Access access)
    : url(url)
    , connection(url, access == Access::ReadOnly ? "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY" : "")
{}

bool PostgresDatabase::mayTryAgain(bool wasOutsideTransaction) const
{
    // A connection found dead (the server restarted since the last statement) costs one
    // more try for a statement that starts no work of its own: the store writes only in
    // transactions, whose BEGIN is such a statement. One abandoned at the deadline, and so
    // closed, gets none.
    return wasOutsideTransaction && connection.isBroken();
}

PostgresResult PostgresDatabase::run(std::string_view sql, const Values &values)
{
    const bool outsideTransaction = connection.isIdle();
    try {
        return attempt(sql, values);
    } catch (const StoreError &) {
        if (!mayTryAgain(outsideTransaction))
            throw;
    }
    return attempt(sql, values);
}

PostgresResult PostgresDatabase::attempt(std::string_view sql, const Values &values)
{
    // Statements without values (transaction control, the schema, polls) take the simple
    // protocol: ROLLBACK must work in a failed transaction, where nothing can be prepared.
    if (values.empty()) {
        connection.connectIfLost();
        connection.sendQuery(sql);
        return connection.collect(sql);
    }
    sendPrepared(sql, values);
    return connection.collect(sql);
}

void PostgresDatabase::sendPrepared(std::string_view sql, const Values &values)
{
    connection.connectIfLost();
    connection.sendPrepared(preparedName(sql), values, sql);
}

const std::string &PostgresDatabase::preparedName(std::string_view sql)
{
    if (const std::string *name = connection.statements().find(sql))
        return *name;
    std::string name = connection.sendPreparation(sql);
    connection.collect(sql);
    connection.statements().remember(sql, std::move(name));
    return *connection.statements().find(sql);
}

std::int64_t PostgresDatabase::execute(std::string_view sql, const Values &values)
{
    if (pipeline.isOpen())
        return PostgresConnection::changedRows(pipeline.run(sql, values).get());
    pipeline.finish();
    return PostgresConnection::changedRows(run(sql, values).get());
}

void PostgresDatabase::executeLater(std::string_view sql, const Values &values)
{
    if (pipeline.isOpen())
        pipeline.send(sql, values);
    else
        execute(sql, values);
}

void PostgresDatabase::query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row)
{
    if (pipeline.isOpen()) {
        // Few and small in a pipeline (what a commit must look up): read whole.
        PostgresRow::forEach(pipeline.run(sql, values).get(), row);
        return;
    }
    pipeline.finish();
    const bool outsideTransaction = connection.isIdle();
    bool rowsSeen = false;
    try {
        streamRows(sql, values, row, rowsSeen);
        return;
    } catch (const StoreError &) {
        // As in run(), if nothing was handed out yet.
        if (rowsSeen || !mayTryAgain(outsideTransaction))
            throw;
    }
    streamRows(sql, values, row, rowsSeen);
}

void PostgresDatabase::streamRows(std::string_view sql, const Values &values,
                                  const std::function<void(const Row &)> &row, bool &rowsSeen)
{
    sendPrepared(sql, values);
    // Rows come one at a time: libpq would otherwise hold the whole result (an export of
    // every report) in memory before the first one is looked at.
    if (!PQsetSingleRowMode(connection.handle()))
        connection.fail(sql);
    connection.flush(sql);
    std::string error;
    for (;;) {
        const PostgresResult result = connection.nextResult(sql);
        if (!result)
            break;
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_SINGLE_TUPLE && error.empty()) {
            rowsSeen = true;
            try {
                row(PostgresRow(result.get(), 0));
            } catch (...) {
                // The rest of the result is not wanted; the connection must be free again.
                if (PGcancel *cancel = PQgetCancel(connection.handle())) {
                    char ignored[256];
                    PQcancel(cancel, ignored, sizeof ignored);
                    PQfreeCancel(cancel);
                }
                while (PGresult *rest = PQgetResult(connection.handle()))
                    PQclear(rest);
                throw;
            }
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && error.empty()) {
            error = std::string(sql) + ": " + PostgresConnection::errorOf(result.get());
        }
    }
    if (!error.empty())
        throw StoreError(error);
}

void PostgresDatabase::insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                                  const Values &values)
{
    // Groups of 2^n rows, so that few statement texts are prepared; in a pipeline each goes
    // out at once.
    constexpr size_t largestGroup = 256;
    const std::string head = "INSERT INTO " + std::string(table) + " (" + columnList(columns) + ") VALUES ";
    const size_t rows = values.size() / columns.size();
    Values group;
    for (size_t next = 0; next < rows;) {
        size_t count = largestGroup;
        while (count > rows - next)
            count /= 2;
        group.assign(values.begin() + std::ptrdiff_t(next * columns.size()),
                     values.begin() + std::ptrdiff_t((next + count) * columns.size()));
        executeLater(head + rowParameters(columns.size(), count), group);
        next += count;
    }
}

void PostgresDatabase::beginWrite()
{
    partitions.startTransaction();
    execute("BEGIN", {});
}

void PostgresDatabase::commit()
{
    const std::vector<PostgresPartitions::Month> made = partitions.endTransaction();
    execute("COMMIT", {});
    partitions.committed(made);
}

void PostgresDatabase::rollback()
{
    // A partition made in a transaction that rolls back is gone with it.
    partitions.endTransaction();
    execute("ROLLBACK", {});
}

void PostgresDatabase::sendWrite(const std::function<void()> &statements)
{
    SentWrite write;
    try {
        pipeline.begin();
    } catch (const StoreError &error) {
        write.failure = error.what();
        sentWrites.push_back(std::move(write));
        return;
    }
    write.pipelined = true;
    partitions.startTransaction();
    try {
        statements();
        pipeline.commit();
    } catch (const StoreError &error) {
        pipeline.abort(error.what());
    }
    write.made = partitions.endTransaction();
    sentWrites.push_back(std::move(write));
}

void PostgresDatabase::awaitWrite()
{
    const SentWrite write = std::move(sentWrites.front());
    sentWrites.pop_front();
    if (write.pipelined)
        pipeline.await();
    else if (!write.failure.empty())
        throw StoreError(write.failure);
    partitions.committed(write.made);
}

bool PostgresDatabase::hasTable(std::string_view name)
{
    bool found = false;
    query("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = $1", {name},
          [&](const Row &) { found = true; });
    return found;
}

void PostgresDatabase::lockSchema()
{
    query("SELECT pg_advisory_xact_lock(7262011)", {}, [](const Row &) {});
}

std::vector<std::string_view> PostgresDatabase::ownSchemaStep(std::size_t step) const
{
    return step == PostgresPartitions::schemaStep ? PostgresPartitions::schemaStatements()
                                                  : std::vector<std::string_view>();
}

void PostgresDatabase::placeReportAt(std::int64_t time)
{
    partitions.place(time);
}

void PostgresDatabase::prepareForReportsAt(std::int64_t time)
{
    inWriteTransaction(*this, [&] { partitions.place(time); });
}

std::int64_t PostgresDatabase::dropReportsBefore(std::int64_t time)
{
    return partitions.dropBefore(time);
}

void PostgresDatabase::notify(std::string_view channel)
{
    execute("NOTIFY " + std::string(channel), {});
}

std::unique_ptr<ChangeListener> PostgresDatabase::listen(std::string_view channel, std::string_view subject,
                                                         std::function<void()> changed)
{
    return std::make_unique<PostgresListener>(url, std::string(channel), std::string(subject), std::move(changed));
}
