// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgrespipeline.h"

#include <libpq-fe.h>

#include <algorithm>
#include <numeric>

using namespace mirelo::server;

// Queues a transaction's commands on the connection and reads their answers later, in the order
// sent. begin() opens a transaction, send() and run() add to it through sendCommand(), commit() or
// abort() closes it with a sync, and await() takes the oldest one off the front. A sent command
// leaves an entry in its transaction's unread queue, which readNext() consumes, so entries and
// answers must match one for one. A failed flush or read ends in drop(), which fails whatever has
// not ended.
PostgresPipeline::PostgresPipeline(PostgresConnection &connection)
    : connection(connection)
{}

void PostgresPipeline::begin()
{
    // Only with nothing in flight can the session be replaced without losing a transaction. In the
    // other branch the connection is closed already, so drop() has ended those still waiting for
    // await().
    if (transactions.empty()) {
        finish();
        connection.reconnectIfClosedByServer();
    } else if (connection.isClosed()) {
        connection.connectIfLost();
    }
    if (PQpipelineStatus(connection.handle()) == PQ_PIPELINE_OFF && !PQenterPipelineMode(connection.handle()))
        connection.fail("cannot enter pipeline mode");
    // Comes after all that can throw, so that a failed begin() leaves no transaction behind.
    transactions.emplace_back();
    open = true;
}

void PostgresPipeline::sendCommand(std::string_view sql, const Database::Values &values)
{
    Transaction &transaction = transactions.back();
    if (connection.isClosed())
        throw StoreError(transaction.failure.empty() ? "the connection to PostgreSQL is lost" : transaction.failure);
    const std::string *prepared = connection.statements().find(sql);
    std::string name = prepared ? *prepared : std::string();
    // A name still being prepared by another transaction may come to nothing. If the first
    // transaction prepares a text as s4 and the second uses it before that answer is read, the
    // second prepares it anew, say as s5. Its own unread preparation is fine to rely on: should
    // that fail, the server skips the statement too.
    if (!prepared || isBeingPrepared(name, transaction)) {
        name = connection.sendPreparation(sql);
        connection.statements().remember(sql, name);
        transaction.unread.push_back({Command::Kind::Prepare, name});
    }
    connection.sendPrepared(name, values, sql);
    transaction.unread.push_back({Command::Kind::Statement, {}});
}

void PostgresPipeline::send(std::string_view sql, const Database::Values &values)
{
    sendCommand(sql, values);
    // Out at once, so that the server works on it while the next one is written.
    try {
        connection.flush(sql);
    } catch (const StoreError &error) {
        drop(error.what());
        throw;
    }
}

PostgresResult PostgresPipeline::run(std::string_view sql, const Database::Values &values)
{
    Transaction &transaction = transactions.back();
    PostgresResult result;
    try {
        sendCommand(sql, values);
        if (!PQsendFlushRequest(connection.handle()))
            connection.fail(sql);
        connection.flush(sql);
        // Leaves just this statement's entry, the last one sent. With three commands unread from
        // earlier transactions, plus a preparation and the statement here, four are read first.
        while (unreadCommands() > 1)
            readNext();
        transaction.unread.pop_front();
        // Reads on to the null that ends the command's results, or the next command would get what
        // is left; the first result is the one kept.
        for (PostgresResult next = connection.nextResult(sql); next; next = connection.nextResult(sql)) {
            if (!result)
                result = std::move(next);
        }
    } catch (const StoreError &error) {
        drop(error.what());
        throw;
    }
    // An earlier command's failure is the cause; this statement's own result would only say that
    // it was skipped.
    if (!transaction.failure.empty())
        throw StoreError(transaction.failure);
    if (!result)
        connection.fail(sql);
    PostgresConnection::check(result.get(), sql);
    return result;
}

void PostgresPipeline::commit()
{
    open = false;
    // drop() has recorded the failure already, and await() throws it.
    if (connection.isClosed())
        return;
    try {
        if (!PQpipelineSync(connection.handle()))
            connection.fail("COMMIT");
        transactions.back().unread.push_back({Command::Kind::Sync, {}});
        connection.flush("COMMIT");
    } catch (const StoreError &error) {
        // Not thrown here: drop() stores the reason for await().
        drop(error.what());
    }
}

void PostgresPipeline::abort(const std::string &failure)
{
    if (!open)
        return;
    Transaction &transaction = transactions.back();
    // A failure read from the server earlier is kept over the caller's.
    if (transaction.failure.empty())
        transaction.failure = failure;
    // The server commits at the sync what has not failed: a rollback goes first (which it
    // skips where the transaction failed already).
    if (!connection.isClosed()) {
        if (PQsendQueryParams(connection.handle(), "ROLLBACK", 0, nullptr, nullptr, nullptr, nullptr, 0))
            transaction.unread.push_back({Command::Kind::Statement, {}});
        else
            drop(failure);
    }
    commit();
}

// Needs a transaction in flight, and the oldest one closed by commit() or abort(): without a sync
// to read it would never count as ended.
void PostgresPipeline::await()
{
    try {
        while (!transactions.front().ended)
            readNext();
    } catch (const StoreError &error) {
        drop(error.what());
    }
    // Taken out before the throw, so that a failed transaction leaves the queue as well.
    const Transaction done = std::move(transactions.front());
    transactions.pop_front();
    if (transactions.empty())
        finish();
    if (!done.failure.empty())
        throw StoreError(done.failure);
}

void PostgresPipeline::finish()
{
    if (connection.isClosed() || PQpipelineStatus(connection.handle()) == PQ_PIPELINE_OFF)
        return;
    try {
        // libpq refuses to leave pipeline mode while results are outstanding.
        while (unreadCommands() > 0)
            readNext();
        if (!PQexitPipelineMode(connection.handle()))
            connection.fail("cannot leave pipeline mode");
    } catch (const StoreError &error) {
        drop(error.what());
    }
}

bool PostgresPipeline::isBeingPrepared(const std::string &name, const Transaction &own) const
{
    return std::any_of(transactions.begin(), transactions.end(), [&](const Transaction &transaction) {
        // Compared by address, as transactions have no identity of their own.
        return &transaction != &own
               && std::any_of(transaction.unread.begin(), transaction.unread.end(), [&](const Command &command) {
                      return command.kind == Command::Kind::Prepare && command.name == name;
                  });
    });
}

std::size_t PostgresPipeline::unreadCommands() const
{
    return std::accumulate(
        transactions.begin(), transactions.end(), std::size_t(0),
        [](std::size_t sum, const Transaction &transaction) { return sum + transaction.unread.size(); });
}

void PostgresPipeline::readNext()
{
    // There must be an unread command somewhere, or this dereferences the end; callers check
    // first.
    Transaction &transaction = *std::find_if(transactions.begin(), transactions.end(),
                                             [](const Transaction &each) { return !each.unread.empty(); });
    const Command command = std::move(transaction.unread.front());
    transaction.unread.pop_front();
    if (command.kind == Command::Kind::Sync) {
        // A sync gives a single result with no null after it, unlike the other commands, so it is
        // not read in a loop.
        const PostgresResult result = connection.nextResult("COMMIT");
        if (!result || PQresultStatus(result.get()) != PGRES_PIPELINE_SYNC)
            connection.fail("COMMIT");
        transaction.ended = true;
        return;
    }
    for (PostgresResult result = connection.nextResult("the pipelined transaction"); result;
         result = connection.nextResult("the pipelined transaction")) {
        if (PostgresConnection::succeeded(result.get()))
            continue;
        // After the first failure the server skips the transaction's other commands.
        if (transaction.failure.empty())
            transaction.failure = PQresultStatus(result.get()) == PGRES_PIPELINE_ABORTED
                                      ? std::string("the transaction was aborted")
                                      : PostgresConnection::errorOf(result.get());
        // Also when the preparation was merely skipped: the server does not know the name in
        // either case.
        if (command.kind == Command::Kind::Prepare)
            connection.statements().forget(command.name);
    }
}

void PostgresPipeline::drop(const std::string &why)
{
    // Closing makes the server roll back whatever has not committed.
    connection.close();
    for (Transaction &transaction : transactions) {
        transaction.unread.clear();
        // A transaction whose sync was read keeps its outcome; the first failure of the others
        // stays.
        if (!transaction.ended && transaction.failure.empty())
            transaction.failure = why;
        transaction.ended = true;
    }
}
