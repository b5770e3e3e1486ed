// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgresconnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <utility>

using namespace mirelo::server;

namespace {

// Values go as text; integers are written out first, strings are passed with their length.
struct Parameters
{
    explicit Parameters(const Database::Values &values)
        : texts(values.size())
        , pointers(values.size())
        , lengths(values.size())
    {
        for (size_t i = 0; i < values.size(); ++i) {
            if (std::holds_alternative<std::int64_t>(values[i])) {
                texts[i] = std::to_string(std::get<std::int64_t>(values[i]));
            } else {
                const std::string_view text = std::get<std::string_view>(values[i]);
                texts[i].assign(text.data(), text.size());
            }
            // The vectors have their full size from the start, so these pointers into texts stay
            // valid as the loop goes on. The copy also supplies the terminating null that libpq
            // needs and a string_view need not have.
            pointers[i] = texts[i].c_str();
            lengths[i] = int(texts[i].size());
        }
    }
    std::vector<std::string> texts;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
};

std::string withoutLineEnd(std::string message)
{
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    return message;
}

} // namespace

void PostgresResultDeleter::operator()(pg_result *result) const
{
    PQclear(result);
}

std::string_view PostgresRow::text(int column) const
{
    // The view points into the result and ends with it. An SQL NULL reads as an empty text.
    return std::string_view(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
}

void PostgresRow::forEach(const pg_result *result, const std::function<void(const Row &)> &row)
{
    for (int i = 0; i < PQntuples(result); ++i)
        row(PostgresRow(result, i));
}

PostgresConnection::PostgresConnection(std::string url, std::string setup)
    : url(std::move(url))
    , setup(std::move(setup))
{
    connect();
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(connection);
}

bool PostgresConnection::isBroken() const
{
    // After close() the pointer is null, and then both this and isIdle() answer false.
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

bool PostgresConnection::isIdle() const
{
    return connection && PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
}

void PostgresConnection::connect()
{
    // Drops the old connection and the names of its prepared statements before a new one is made.
    close();
    connection = PQconnectStart(url.c_str());
    if (!connection)
        throw StoreError("cannot connect to PostgreSQL: out of memory");
    // As libpq asks: poll as though the first call had answered "writing".
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
        await(polling == PGRES_POLLING_READING ? POLLIN : POLLOUT);
        polling = PQconnectPoll(connection);
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message is copied out first, because close() frees the connection that holds it.
        const std::string message =
            withoutLineEnd(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection));
        close();
        throw StoreError(message);
    }
    // Sending never blocks: a server that stops reading must not hold the thread past its deadline.
    PQsetnonblocking(connection, 1);
    // Notices (such as "relation already exists, skipping") are no concern of the program's log.
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
    if (!setup.empty()) {
        // Runs on each new connection, so a session made by reconnecting gets the same setup as
        // the first.
        sendQuery(setup);
        collect(setup);
    }
}

void PostgresConnection::connectIfLost()
{
    // The server went away since the last statement, which failed for it (so no
    // transaction is lost here): connect again.
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        connect();
}

void PostgresConnection::reconnectIfClosedByServer()
{
    // Its last words and the end of the stream may come in two reads.
    while (connection && PQstatus(connection) == CONNECTION_OK) {
        pollfd descriptor{PQsocket(connection), POLLIN, 0};
        // A timeout of zero only looks: with nothing to read there is no sign of a hang-up, and
        // the loop ends without waiting.
        if (::poll(&descriptor, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(connection))
            close();
    }
    connectIfLost();
}

void PostgresConnection::close()
{
    // PQfinish accepts null, so closing twice does no harm.
    PQfinish(std::exchange(connection, nullptr));
    // Prepared statements live in the server's session, so their names mean nothing to the next
    // connection.
    prepared.clear();
}

void PostgresConnection::await(short events)
{
    // Closing is what makes the server roll back: a COMMIT it has not read by now never comes.
    const auto abandon = [this] {
        close();
        throw StoreError("PostgreSQL did not answer in time");
    };
    // Asked for anew at each call, since libpq may change the socket while it is still connecting.
    const int socket = PQsocket(connection);
    while (true) {
        int timeout = -1;
        if (deadline != std::chrono::steady_clock::time_point::max()) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                abandon();
            timeout = int(std::min<long long>(left, INT_MAX));
        }
        pollfd descriptor{socket, events, 0};
        const int ready = ::poll(&descriptor, 1, timeout);
        if (ready > 0)
            return;
        if (ready == 0)
            abandon();
        // A signal only interrupts the wait: the loop works out the time left again, so signals do
        // not extend the deadline.
        if (errno != EINTR)
            fail("cannot wait for PostgreSQL");
    }
}

void PostgresConnection::sendQuery(std::string_view sql)
{
    // libpq wants a null-terminated string, hence the copy. This only starts the query; flush()
    // and nextResult(), or collect() for both, finish it.
    if (!PQsendQuery(connection, std::string(sql).c_str()))
        fail(sql);
}

std::string PostgresConnection::sendPreparation(std::string_view sql)
{
    std::string name = prepared.newName();
    // With no parameter types given, the server infers them from the statement. Its answer still
    // has to be collected.
    if (!PQsendPrepare(connection, name.c_str(), std::string(sql).c_str(), 0, nullptr))
        fail(std::string("cannot prepare ") + std::string(sql));
    return name;
}

void PostgresConnection::sendPrepared(const std::string &name, const Database::Values &values, std::string_view sql)
{
    const Parameters parameters(values);
    // No format array means that all parameters are text, and the final 0 asks for text results,
    // which Row::integer() parses.
    if (!PQsendQueryPrepared(connection, name.c_str(), int(values.size()), parameters.pointers.data(),
                             parameters.lengths.data(), nullptr, 0))
        fail(sql);
}

void PostgresConnection::flush(std::string_view what)
{
    int flushed;
    // PQflush answers 1 while data is left to send, 0 when all is sent and -1 on failure.
    while ((flushed = PQflush(connection)) == 1) {
        // The server may answer (an error) before it has read everything.
        await(POLLIN | POLLOUT);
        if (!PQconsumeInput(connection))
            fail(what);
    }
    if (flushed < 0)
        fail(what);
}

PostgresResult PostgresConnection::nextResult(std::string_view what)
{
    // PQgetResult would block while the result is incomplete, out of reach of the deadline, so the
    // waiting is done in await(). A null result means that the query has no more.
    while (PQisBusy(connection)) {
        await(POLLIN);
        if (!PQconsumeInput(connection))
            fail(what);
    }
    return PostgresResult(PQgetResult(connection));
}

PostgresResult PostgresConnection::collect(std::string_view what)
{
    flush(what);
    PostgresResult result;
    // Reads up to the null result even after a failure, because libpq takes the next query only
    // then.
    while (true) {
        PostgresResult next = nextResult(what);
        if (!next)
            break;
        // The first failure is the one to report.
        if (!result || succeeded(result.get()))
            result = std::move(next);
    }
    // No result at all means that the error is held by the connection, not by a result.
    if (!result)
        fail(what);
    check(result.get(), what);
    return result;
}

void PostgresConnection::fail(std::string_view what) const
{
    // Takes the connection's message, for failures that come without a result; check() reports
    // those that a result carries.
    throw StoreError(withoutLineEnd(std::string(what) + ": " + PQerrorMessage(connection)));
}

bool PostgresConnection::succeeded(const pg_result *result)
{
    const ExecStatusType status = PQresultStatus(result);
    // Any other status counts as a failure, that of an empty query included.
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

void PostgresConnection::check(const pg_result *result, std::string_view sql)
{
    if (!succeeded(result))
        throw StoreError(std::string(sql) + ": " + errorOf(result));
}

std::string PostgresConnection::errorOf(const pg_result *result)
{
    return withoutLineEnd(PQresultErrorMessage(result));
}

std::int64_t PostgresConnection::changedRows(const pg_result *result)
{
    const char *changed = PQcmdTuples(const_cast<pg_result *>(result));
    // The text is empty for statements that count no rows, such as BEGIN, and these answer 0.
    return *changed ? std::stoll(changed) : 0;
}
