// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgresdatabase.h"

#include "postgreslistener.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <poll.h>
#include <utility>

using namespace mirelo::server;

struct PostgresDatabase::Result
{
    std::unique_ptr<PGresult, decltype(&PQclear)> result{nullptr, &PQclear};
};

struct PostgresDatabase::Parameters
{
    // Values go as text; integers are written out first, strings are passed with their length.
    explicit Parameters(const Values &values)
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
            pointers[i] = texts[i].c_str();
            lengths[i] = int(texts[i].size());
        }
    }
    std::vector<std::string> texts;
    std::vector<const char *> pointers;
    std::vector<int> lengths;
};

namespace {

class PostgresRow : public Row
{
public:
    PostgresRow(const PGresult *result, int row)
        : result(result)
        , row(row)
    {}
    std::string_view text(int column) const override
    {
        return std::string_view(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
    }

private:
    const PGresult *result;
    int row;
};

// Appends \a text as a field of COPY's text format, the plain runs at once: this runs
// over every byte of every report on the writer's thread.
void appendCopyText(std::string &data, std::string_view text)
{
    static const std::array<bool, 256> special = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'\\', '\t', '\n', '\r'})
            table[c] = true;
        return table;
    }();
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < text.size() && !special[static_cast<unsigned char>(text[end])])
            ++end;
        data.append(text.data() + start, end - start);
        if (end == text.size())
            return;
        const char c = text[end];
        data += '\\';
        data += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        start = end + 1;
    }
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

} // namespace

PostgresDatabase::PostgresDatabase(const std::string &url, Access access)
    : url(url)
    , readOnly(access == Access::ReadOnly)
{
    connect();
}

PostgresDatabase::~PostgresDatabase()
{
    PQfinish(connection);
}

void PostgresDatabase::connect()
{
    PQfinish(connection);
    statements.clear();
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
        std::string message = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection);
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        PQfinish(connection);
        connection = nullptr;
        throw StoreError(message);
    }
    // Sending never blocks: a server that stops reading must not hold the thread past its deadline.
    PQsetnonblocking(connection, 1);
    // Notices (such as "relation already exists, skipping") are no concern of the program's log.
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
    // A session of its own after a reconnection too.
    if (readOnly) {
        if (!PQsendQuery(connection, "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))
            fail("SET SESSION CHARACTERISTICS");
        collect("SET SESSION CHARACTERISTICS");
    }
}

void PostgresDatabase::fail(std::string_view what) const
{
    std::string message(what);
    message += ": ";
    message += PQerrorMessage(connection);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    throw StoreError(message);
}

void PostgresDatabase::await(short events)
{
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
        if (errno != EINTR)
            fail("cannot wait for PostgreSQL");
    }
}

void PostgresDatabase::abandon()
{
    // Closing is what makes the server roll back: a COMMIT it has not read by now never comes.
    const std::string why = "PostgreSQL did not answer in time";
    dropPipeline(why);
    throw StoreError(why);
}

PostgresDatabase::Result PostgresDatabase::run(std::string_view sql, const Values &values)
{
    const bool outsideTransaction =
        connection && PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
    try {
        return attempt(sql, values);
    } catch (const StoreError &) {
        // A connection found dead (the server restarted since the last statement) costs
        // one more try for a statement that starts no work of its own: the store writes
        // only in transactions, whose BEGIN is such a statement. One abandoned at the
        // deadline gets none.
        if (!outsideTransaction || !connection || PQstatus(connection) != CONNECTION_BAD)
            throw;
    }
    return attempt(sql, values);
}

PostgresDatabase::Result PostgresDatabase::attempt(std::string_view sql, const Values &values)
{
    // Statements without values (transaction control, the schema, polls) take the simple
    // protocol: ROLLBACK must work in a failed transaction, where nothing can be prepared.
    // A BEGIN still to be sent goes along in the same round trip.
    if (values.empty()) {
        reconnectIfLost();
        if (!PQsendQuery(connection, ((beginPending ? "BEGIN; " : "") + std::string(sql)).c_str()))
            fail(sql);
        return collectAfterBegin(sql);
    }
    sendPrepared(sql, values);
    return collect(sql);
}

void PostgresDatabase::reconnectIfLost()
{
    // The server went away since the last statement, which failed for it (so no
    // transaction is lost here): connect again. Prepared statements died with the session.
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        connect();
}

void PostgresDatabase::sendPrepared(std::string_view sql, const Values &values)
{
    reconnectIfLost();
    if (beginPending) {
        if (!PQsendQuery(connection, "BEGIN"))
            fail("BEGIN");
        collectAfterBegin("BEGIN");
    }
    const Parameters parameters(values);
    if (!PQsendQueryPrepared(connection, preparedName(sql).c_str(), int(values.size()), parameters.pointers.data(),
                             parameters.lengths.data(), nullptr, 0))
        fail(sql);
}

const std::string &PostgresDatabase::preparedName(std::string_view sql)
{
    auto found = statements.find(sql);
    if (found == statements.end()) {
        std::string name = sendPreparation(sql);
        collect(sql);
        found = statements.emplace(std::string(sql), std::move(name)).first;
    }
    return found->second;
}

std::string PostgresDatabase::sendPreparation(std::string_view sql)
{
    std::string name = "s" + std::to_string(++statementsPrepared);
    if (!PQsendPrepare(connection, name.c_str(), std::string(sql).c_str(), 0, nullptr))
        fail(std::string("cannot prepare ") + std::string(sql));
    return name;
}

void PostgresDatabase::flush(std::string_view sql)
{
    int flushed;
    while ((flushed = PQflush(connection)) == 1) {
        // The server may answer (an error) before it has read everything.
        await(POLLIN | POLLOUT);
        if (!PQconsumeInput(connection))
            fail(sql);
    }
    if (flushed < 0)
        fail(sql);
}

PostgresDatabase::Result PostgresDatabase::nextResult(std::string_view sql)
{
    while (PQisBusy(connection)) {
        await(POLLIN);
        if (!PQconsumeInput(connection))
            fail(sql);
    }
    return Result{{PQgetResult(connection), &PQclear}};
}

PostgresDatabase::Result PostgresDatabase::collect(std::string_view sql)
{
    flush(sql);
    Result result;
    while (true) {
        Result next = nextResult(sql);
        if (!next.result)
            break;
        // The first failure is the one to report.
        if (!result.result || succeeded(result.result.get()))
            result = std::move(next);
    }
    if (!result.result)
        fail(sql);
    check(result, sql);
    return result;
}

PostgresDatabase::Result PostgresDatabase::collectAfterBegin(std::string_view sql)
{
    try {
        Result result = collect(sql);
        beginPending = false;
        return result;
    } catch (const StoreError &) {
        // The server read the BEGIN unless the connection died: then it is sent again.
        if (connection && PQstatus(connection) == CONNECTION_OK)
            beginPending = false;
        throw;
    }
}

void PostgresDatabase::startCopy(const std::string &sql)
{
    if (!connection || PQstatus(connection) == CONNECTION_BAD)
        connect();
    if (!PQsendQuery(connection, ((beginPending ? "BEGIN; " : "") + sql).c_str()))
        fail(sql);
    flush(sql);
    while (true) {
        Result next = nextResult(sql);
        if (!next.result)
            fail(sql);
        beginPending = false;
        if (PQresultStatus(next.result.get()) == PGRES_COPY_IN)
            return;
        if (!succeeded(next.result.get())) {
            while (nextResult(sql).result) {}
            check(next, sql);
        }
    }
}

void PostgresDatabase::insertRows(std::string_view table, const std::vector<std::string_view> &columns,
                                  const Values &values)
{
    const std::string names = columnList(columns);
    if (transactionOpen) {
        // COPY waits for the server twice, which a pipeline cannot: rows go in INSERTs of
        // 2^n rows, so that few statement texts are prepared, and each goes out at once.
        constexpr size_t largestGroup = 256;
        const std::string head = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES ";
        const size_t rows = values.size() / columns.size();
        Values group;
        for (size_t next = 0; next < rows;) {
            size_t count = largestGroup;
            while (count > rows - next)
                count /= 2;
            // Made once: a commit's texts run to thousands of parameters.
            std::string &sql = insertTexts[{head, count}];
            if (sql.empty())
                sql = head + rowParameters(columns.size(), count);
            group.assign(values.begin() + std::ptrdiff_t(next * columns.size()),
                         values.begin() + std::ptrdiff_t((next + count) * columns.size()));
            executeLater(sql, group);
            next += count;
        }
        return;
    }
    finishPipeline();
    const std::string sql = "COPY " + std::string(table) + " (" + names + ") FROM STDIN";

    // As for a statement (see run()): a connection found dead costs one more try while no
    // transaction of ours is open on the server.
    const bool outsideTransaction = beginPending;
    try {
        startCopy(sql);
    } catch (const StoreError &) {
        if (!outsideTransaction || !connection || PQstatus(connection) != CONNECTION_BAD)
            throw;
        startCopy(sql);
    }

    // COPY's text format: fields end in a tab, rows in a newline, and in a field these two,
    // a carriage return and the backslash are escaped. The rows go in pieces, so that the
    // server stores the first while the next are written.
    constexpr size_t piece = 256 * 1024;
    std::string data;
    data.reserve(piece + piece / 4);
    const auto send = [&] {
        int queued;
        while ((queued = PQputCopyData(connection, data.data(), int(data.size()))) == 0)
            flush(sql);
        if (queued < 0)
            fail(sql);
        flush(sql);
        data.clear();
    };
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::holds_alternative<std::int64_t>(values[i]))
            data += std::to_string(std::get<std::int64_t>(values[i]));
        else
            appendCopyText(data, std::get<std::string_view>(values[i]));
        data += (i + 1) % columns.size() == 0 ? '\n' : '\t';
        if (data.size() >= piece && (i + 1) % columns.size() == 0)
            send();
    }
    if (!data.empty())
        send();
    int ended;
    while ((ended = PQputCopyEnd(connection, nullptr)) == 0)
        flush(sql);
    if (ended < 0)
        fail(sql);
    collect(sql);
}

void PostgresDatabase::check(const Result &result, std::string_view sql)
{
    if (succeeded(result.result.get()))
        return;
    std::string message = std::string(sql) + ": " + PQresultErrorMessage(result.result.get());
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    throw StoreError(message);
}

std::int64_t PostgresDatabase::execute(std::string_view sql, const Values &values)
{
    if (!transactionOpen)
        finishPipeline();
    const Result result = transactionOpen ? runInPipeline(sql, values) : run(sql, values);
    const char *changed = PQcmdTuples(result.result.get());
    return *changed ? std::stoll(changed) : 0;
}

void PostgresDatabase::query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row)
{
    if (transactionOpen) {
        // Few and small in a pipeline (what a commit must look up): read whole.
        const Result result = runInPipeline(sql, values);
        for (int i = 0; i < PQntuples(result.result.get()); ++i)
            row(PostgresRow(result.result.get(), i));
        return;
    }
    finishPipeline();
    const bool outsideTransaction =
        connection && PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
    bool rowsSeen = false;
    try {
        streamRows(sql, values, row, rowsSeen);
        return;
    } catch (const StoreError &) {
        // As in run(): a connection found dead costs one more try, if nothing was handed out yet.
        if (rowsSeen || !outsideTransaction || !connection || PQstatus(connection) != CONNECTION_BAD)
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
    if (!PQsetSingleRowMode(connection))
        fail(std::string(sql));
    flush(sql);
    std::string error;
    for (;;) {
        Result result = nextResult(sql);
        if (!result.result)
            break;
        const ExecStatusType status = PQresultStatus(result.result.get());
        if (status == PGRES_SINGLE_TUPLE && error.empty()) {
            rowsSeen = true;
            try {
                row(PostgresRow(result.result.get(), 0));
            } catch (...) {
                // The rest of the result is not wanted; the connection must be free again.
                if (PGcancel *cancel = PQgetCancel(connection)) {
                    char ignored[256];
                    PQcancel(cancel, ignored, sizeof ignored);
                    PQfreeCancel(cancel);
                }
                while (PGresult *rest = PQgetResult(connection))
                    PQclear(rest);
                throw;
            }
        } else if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && error.empty()) {
            error = std::string(sql) + ": " + PQresultErrorMessage(result.result.get());
        }
    }
    if (!error.empty()) {
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        throw StoreError(error);
    }
}

void PostgresDatabase::beginWrite()
{
    finishPipeline();
    // Sent with the transaction's first statement, which saves a round trip per transaction.
    beginPending = true;
    partitions.startTransaction();
}

void PostgresDatabase::commit()
{
    std::vector<PostgresPartitions::Month> made = partitions.endTransaction();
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
        beginPipelined();
    } catch (const StoreError &error) {
        write.failure = error.what();
        sentWrites.push_back(std::move(write));
        return;
    }
    write.pipelined = true;
    partitions.startTransaction();
    try {
        statements();
        commitPipelined();
    } catch (const StoreError &error) {
        abortPipelined(error.what());
    }
    write.made = partitions.endTransaction();
    sentWrites.push_back(std::move(write));
}

void PostgresDatabase::awaitWrite()
{
    const SentWrite write = std::move(sentWrites.front());
    sentWrites.pop_front();
    if (write.pipelined)
        awaitPipelined();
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

void PostgresDatabase::startListening(std::string_view channel)
{
    const std::unique_ptr<char, decltype(&PQfreemem)> quoted(
        PQescapeIdentifier(connection, channel.data(), channel.size()), &PQfreemem);
    if (!quoted)
        fail("cannot quote the channel name");
    execute("LISTEN " + std::string(quoted.get()), {});
}

bool PostgresDatabase::waitForNotifications(std::chrono::milliseconds timeout, int wakeFd)
{
    const auto takeAll = [this] {
        bool any = false;
        while (PGnotify *notification = PQnotifies(connection)) {
            PQfreemem(notification);
            any = true;
        }
        return any;
    };
    // Notifications read along with an earlier result wait in libpq already.
    if (takeAll())
        return true;
    pollfd watched[2] = {{PQsocket(connection), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (watched[0].fd < 0)
        fail("no connection");
    if (::poll(watched, 2, int(timeout.count())) <= 0 || !(watched[0].revents & (POLLIN | POLLERR | POLLHUP)))
        return false;
    if (!PQconsumeInput(connection))
        fail("the connection to PostgreSQL is lost");
    return takeAll();
}

void PostgresDatabase::executeLater(std::string_view sql, const Values &values)
{
    if (!transactionOpen) {
        execute(sql, values);
        return;
    }
    sendInPipeline(sql, values);
    // Out at once, so that the server works on it while the next one is written.
    try {
        flush(sql);
    } catch (const StoreError &error) {
        dropPipeline(error.what());
        throw;
    }
}

void PostgresDatabase::checkIdleConnection()
{
    // A server that restarted since the last transaction has said goodbye on the socket:
    // connect again now, rather than fail the next transaction for it.
    // Its last words and the end of the stream may come in two reads.
    while (connection && PQstatus(connection) == CONNECTION_OK) {
        pollfd descriptor{PQsocket(connection), POLLIN, 0};
        if (::poll(&descriptor, 1, 0) <= 0)
            break;
        if (!PQconsumeInput(connection))
            PQfinish(std::exchange(connection, nullptr));
    }
    reconnectIfLost();
}

void PostgresDatabase::beginPipelined()
{
    if (transactions.empty()) {
        finishPipeline();
        checkIdleConnection();
    } else if (!connection) {
        reconnectIfLost();
    }
    if (PQpipelineStatus(connection) == PQ_PIPELINE_OFF && !PQenterPipelineMode(connection))
        fail("cannot enter pipeline mode");
    transactions.emplace_back();
    transactionOpen = true;
}

void PostgresDatabase::sendInPipeline(std::string_view sql, const Values &values)
{
    if (!connection)
        throw StoreError(transactions.back().failure.empty() ? "the connection to PostgreSQL is lost"
                                                             : transactions.back().failure);
    const std::size_t transaction = transactionsAwaited + transactions.size() - 1;
    auto found = statements.find(sql);
    const auto preparing = found == statements.end() ? unconfirmed.end() : unconfirmed.find(found->second);
    if (found == statements.end() || (preparing != unconfirmed.end() && preparing->second != transaction)) {
        const std::string name = sendPreparation(sql);
        if (found == statements.end())
            found = statements.emplace(std::string(sql), name).first;
        else
            found->second = name;
        unconfirmed[name] = transaction;
        awaited.push_back({{Awaited::Kind::Prepare, name}, transaction});
    }
    const Parameters parameters(values);
    if (!PQsendQueryPrepared(connection, found->second.c_str(), int(values.size()), parameters.pointers.data(),
                             parameters.lengths.data(), nullptr, 0))
        fail(sql);
    awaited.push_back({{Awaited::Kind::Statement, {}}, transaction});
}

PostgresDatabase::Result PostgresDatabase::runInPipeline(std::string_view sql, const Values &values)
{
    Transaction &transaction = transactions.back();
    Result result;
    try {
        sendInPipeline(sql, values);
        if (!PQsendFlushRequest(connection))
            fail(sql);
        flush(sql);
        while (awaited.size() > 1)
            readAwaited();
        awaited.pop_front();
        for (Result next = nextResult(sql); next.result; next = nextResult(sql)) {
            if (!result.result)
                result = std::move(next);
        }
    } catch (const StoreError &error) {
        dropPipeline(error.what());
        throw;
    }
    if (!transaction.failure.empty())
        throw StoreError(transaction.failure);
    if (!result.result)
        fail(sql);
    check(result, sql);
    return result;
}

void PostgresDatabase::readAwaited()
{
    const auto [command, index] = awaited.front();
    awaited.pop_front();
    Transaction &transaction = transactions[index - transactionsAwaited];
    if (command.kind == Awaited::Kind::Sync) {
        const Result result = nextResult("COMMIT");
        if (!result.result || PQresultStatus(result.result.get()) != PGRES_PIPELINE_SYNC)
            fail("COMMIT");
        transaction.ended = true;
        return;
    }
    if (command.kind == Awaited::Kind::Prepare)
        unconfirmed.erase(command.name);
    for (Result result = nextResult("the pipelined transaction"); result.result;
         result = nextResult("the pipelined transaction")) {
        const ExecStatusType status = PQresultStatus(result.result.get());
        if (succeeded(result.result.get()))
            continue;
        // After the first failure the server skips the transaction's other commands.
        if (transaction.failure.empty())
            transaction.failure = status == PGRES_PIPELINE_ABORTED ? std::string("the transaction was aborted")
                                                                   : PQresultErrorMessage(result.result.get());
        while (!transaction.failure.empty() && transaction.failure.back() == '\n')
            transaction.failure.pop_back();
        if (command.kind == Awaited::Kind::Prepare) {
            const auto prepared = std::find_if(statements.begin(), statements.end(),
                                               [&](const auto &statement) { return statement.second == command.name; });
            if (prepared != statements.end())
                statements.erase(prepared);
        }
    }
}

void PostgresDatabase::commitPipelined()
{
    transactionOpen = false;
    if (!connection)
        return;
    try {
        if (!PQpipelineSync(connection))
            fail("COMMIT");
        awaited.push_back({{Awaited::Kind::Sync, {}}, transactionsAwaited + transactions.size() - 1});
        flush("COMMIT");
    } catch (const StoreError &error) {
        dropPipeline(error.what());
    }
}

void PostgresDatabase::abortPipelined(const std::string &failure)
{
    if (!transactionOpen)
        return;
    // The transaction's end goes out all the same: the server then drops what it holds of it.
    if (transactions.back().failure.empty())
        transactions.back().failure = failure;
    commitPipelined();
}

void PostgresDatabase::awaitPipelined()
{
    try {
        while (!transactions.front().ended)
            readAwaited();
    } catch (const StoreError &error) {
        dropPipeline(error.what());
    }
    const Transaction done = std::move(transactions.front());
    transactions.pop_front();
    ++transactionsAwaited;
    if (transactions.empty())
        finishPipeline();
    if (!done.failure.empty())
        throw StoreError(done.failure);
}

void PostgresDatabase::finishPipeline()
{
    if (!connection || PQpipelineStatus(connection) == PQ_PIPELINE_OFF)
        return;
    try {
        while (!awaited.empty())
            readAwaited();
        if (!PQexitPipelineMode(connection))
            fail("cannot leave pipeline mode");
    } catch (const StoreError &error) {
        dropPipeline(error.what());
    }
}

void PostgresDatabase::dropPipeline(const std::string &why)
{
    // Closing makes the server roll back whatever has not committed.
    PQfinish(std::exchange(connection, nullptr));
    statements.clear();
    unconfirmed.clear();
    awaited.clear();
    for (Transaction &transaction : transactions) {
        if (!transaction.ended && transaction.failure.empty())
            transaction.failure = why;
        transaction.ended = true;
    }
}
