// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgresdatabase.h"

#include <libpq-fe.h>

#include <memory>

#include <poll.h>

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

} // namespace

PostgresDatabase::PostgresDatabase(const std::string &url)
{
    connection = PQconnectdb(url.c_str());
    if (!connection)
        throw StoreError("cannot connect to PostgreSQL: out of memory");
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection);
        PQfinish(connection);
        throw StoreError(message);
    }
    // Notices (such as "relation already exists, skipping") are no concern of the program's log.
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
}

PostgresDatabase::~PostgresDatabase()
{
    PQfinish(connection);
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

PostgresDatabase::Result PostgresDatabase::run(std::string_view sql, const Values &values)
{
    const bool outsideTransaction =
        PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
    try {
        return attempt(sql, values);
    } catch (const StoreError &) {
        // A connection found dead (the server restarted since the last statement) costs
        // one more try for a statement that starts no work of its own: the store writes
        // only in transactions, whose BEGIN is such a statement.
        if (!outsideTransaction || PQstatus(connection) != CONNECTION_BAD)
            throw;
    }
    return attempt(sql, values);
}

PostgresDatabase::Result PostgresDatabase::attempt(std::string_view sql, const Values &values)
{
    if (PQstatus(connection) == CONNECTION_BAD) {
        // The server went away since the last statement, which failed for it (so no
        // transaction is lost here): connect again. Prepared statements died with the session.
        statements.clear();
        PQreset(connection);
    }
    // Statements without values (transaction control, the schema, polls) take the simple
    // protocol: ROLLBACK must work in a failed transaction, where nothing can be prepared.
    if (values.empty()) {
        Result result{{PQexec(connection, std::string(sql).c_str()), &PQclear}};
        check(result, sql);
        return result;
    }
    const Parameters parameters(values);
    Result result{{PQexecPrepared(connection, preparedName(sql).c_str(), int(values.size()), parameters.pointers.data(),
                                  parameters.lengths.data(), nullptr, 0),
                   &PQclear}};
    check(result, sql);
    return result;
}

const std::string &PostgresDatabase::preparedName(std::string_view sql)
{
    auto found = statements.find(sql);
    if (found == statements.end()) {
        const std::string name = "s" + std::to_string(statements.size());
        Result prepared{{PQprepare(connection, name.c_str(), std::string(sql).c_str(), 0, nullptr), &PQclear}};
        if (PQresultStatus(prepared.result.get()) != PGRES_COMMAND_OK)
            fail(std::string("cannot prepare ") + std::string(sql));
        found = statements.emplace(std::string(sql), name).first;
    }
    return found->second;
}

void PostgresDatabase::check(const Result &result, std::string_view sql)
{
    const ExecStatusType status = PQresultStatus(result.result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    std::string message = std::string(sql) + ": " + PQerrorMessage(connection);
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    throw StoreError(message);
}

std::int64_t PostgresDatabase::execute(std::string_view sql, const Values &values)
{
    const Result result = run(sql, values);
    const char *changed = PQcmdTuples(result.result.get());
    return *changed ? std::stoll(changed) : 0;
}

void PostgresDatabase::query(std::string_view sql, const Values &values, const std::function<void(const Row &)> &row)
{
    const bool outsideTransaction =
        PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
    bool rowsSeen = false;
    try {
        streamRows(sql, values, row, rowsSeen);
        return;
    } catch (const StoreError &) {
        // As in run(): a connection found dead costs one more try, if nothing was handed out yet.
        if (rowsSeen || !outsideTransaction || PQstatus(connection) != CONNECTION_BAD)
            throw;
    }
    streamRows(sql, values, row, rowsSeen);
}

void PostgresDatabase::streamRows(std::string_view sql, const Values &values,
                                  const std::function<void(const Row &)> &row, bool &rowsSeen)
{
    if (PQstatus(connection) == CONNECTION_BAD) {
        statements.clear();
        PQreset(connection);
    }
    const Parameters parameters(values);
    const int sent = PQsendQueryPrepared(connection, preparedName(sql).c_str(), int(values.size()),
                                         parameters.pointers.data(), parameters.lengths.data(), nullptr, 0);
    // Rows come one at a time: libpq would otherwise hold the whole result (an export of
    // every report) in memory before the first one is looked at.
    if (!sent || !PQsetSingleRowMode(connection))
        fail(std::string(sql));
    std::string error;
    for (;;) {
        Result result{{PQgetResult(connection), &PQclear}};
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
            error = std::string(sql) + ": " + PQerrorMessage(connection);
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
    execute("BEGIN", {});
}

void PostgresDatabase::listen(std::string_view channel)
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
