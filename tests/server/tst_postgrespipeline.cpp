// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgrescluster.h"
#include "testenvironment.h"

#include "store/opendatabase.h"
#include "store/postgres/postgrespipeline.h"

#include <QtTest/QTest>

#include <functional>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// The connection under test names itself, so that another one can find its server process.
constexpr std::string_view applicationName = "pipeline_under_test";
constexpr std::string_view insertItem = "INSERT INTO items (id, label) VALUES ($1, $2)";
constexpr std::string_view relabelItem = "UPDATE items SET label = $1 WHERE id = $2";

//! The failure that \a work throws, empty when it throws none.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const StoreError &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

std::vector<std::int64_t> itemIds(Database &db)
{
    std::vector<std::int64_t> ids;
    db.query("SELECT id FROM items ORDER BY id", {}, [&](const Row &row) { ids.push_back(row.integer(0)); });
    return ids;
}

std::string labelOf(Database &db, std::int64_t id)
{
    std::string label;
    db.query("SELECT label FROM items WHERE id = $1", {id}, [&](const Row &row) { label = row.text(0); });
    return label;
}

} // namespace

/* The pipeline's rules (its class comment), each shown through its own interface on a real
 * server: transactions in flight end in order, each storing all or nothing; a statement whose
 * preparation may yet be skipped is not relied on; a connection lost with transactions in
 * flight fails those that had not ended and leaves a pipeline that connects again; the last
 * await leaves pipeline mode.
 */
class tst_PostgresPipeline : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PostgresCluster> cluster;
    std::string url;
    std::unique_ptr<Database> plain; //!< a connection of the test's own
    std::unique_ptr<PostgresConnection> connection;
    std::unique_ptr<PostgresPipeline> pipeline;

    //! Sends one transaction of \a statements and its commit.
    void sendTransaction(const std::vector<std::pair<std::string_view, Database::Values>> &statements)
    {
        pipeline->begin();
        for (const auto &[sql, values] : statements)
            pipeline->send(sql, values);
        pipeline->commit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster = std::make_unique<PostgresCluster>();
        if (!cluster->isRunning())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server could be started: ") + cluster->whyNot()));
    }
    void cleanupTestCase() { cluster.reset(); }

    void init()
    {
        url = cluster->freshDatabase();
        plain = openDatabase(url);
        plain->execute("CREATE TABLE items (id BIGINT PRIMARY KEY, label TEXT NOT NULL)");
        connection = std::make_unique<PostgresConnection>(url + "?application_name=" + std::string(applicationName));
        pipeline = std::make_unique<PostgresPipeline>(*connection);
    }
    void cleanup()
    {
        pipeline.reset();
        connection.reset();
        plain.reset();
    }

    // Each transaction is awaited in the order sent and reports its own outcome: one that
    // fails stores nothing, not even what it sent before its failure, and takes neither the
    // one before nor the one after with it. A statement run in a later transaction sees
    // what the earlier ones committed, as the server runs them in order.
    void transactionsEndInOrderEachStoringAllOrNothing()
    {
        sendTransaction({{insertItem, {1, "a"}}, {insertItem, {2, "b"}}});
        sendTransaction({{insertItem, {3, "c"}}, {insertItem, {1, "again"}}, {insertItem, {4, "d"}}});
        pipeline->begin();
        std::int64_t count = -1;
        PostgresRow::forEach(pipeline->run("SELECT count(*) FROM items", {}).get(),
                             [&](const Row &row) { count = row.integer(0); });
        QCOMPARE(count, std::int64_t(2));
        pipeline->send(insertItem, {5, "e"});
        pipeline->commit();
        QCOMPARE(pipeline->inFlight(), size_t(3));

        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QVERIFY(failureOf([&] { pipeline->await(); }).contains(QLatin1String("duplicate key")));
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QCOMPARE(pipeline->inFlight(), size_t(0));
        QCOMPARE(itemIds(*plain), (std::vector<std::int64_t>{1, 2, 5}));
    }

    // After its first failure the server skips the rest of a transaction: a statement run in
    // it then throws the transaction's failure, and a transaction ended by abort() stores
    // nothing either and reports the caller's reason.
    void failedTransactionRefusesWhatFollows()
    {
        pipeline->begin();
        pipeline->send(insertItem, {1, "a"});
        pipeline->send(insertItem, {1, "again"});
        const QString failure = failureOf([&] { pipeline->run("SELECT count(*) FROM items", {}); });
        QVERIFY(failure.contains(QLatin1String("duplicate key")));
        pipeline->commit();
        QCOMPARE(failureOf([&] { pipeline->await(); }), failure);

        pipeline->begin();
        pipeline->send(insertItem, {2, "b"});
        pipeline->abort("refused by the caller");
        sendTransaction({{insertItem, {3, "c"}}});
        QCOMPARE(failureOf([&] { pipeline->await(); }), QStringLiteral("refused by the caller"));
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QCOMPARE(itemIds(*plain), std::vector<std::int64_t>{3});
    }

    /* A transaction that fails before it prepares a new statement has that preparation
     * skipped; the transaction after it prepares the statement again rather than rely on it,
     * whether it was sent before that failure was known or after.
     */
    void skippedPreparationNotReliedOn_data()
    {
        QTest::addColumn<bool>("sentBeforeFailureKnown");
        QTest::addRow("next sent before the failure is known") << true;
        QTest::addRow("next sent after the failure is known") << false;
    }
    void skippedPreparationNotReliedOn()
    {
        QFETCH(bool, sentBeforeFailureKnown);
        plain->execute(insertItem, {1, "first"});
        sendTransaction({{insertItem, {1, "taken"}}, {relabelItem, {"skipped", 1}}});
        if (sentBeforeFailureKnown)
            sendTransaction({{relabelItem, {"relabelled", 1}}});
        QVERIFY(!failureOf([&] { pipeline->await(); }).isEmpty());
        if (!sentBeforeFailureKnown)
            sendTransaction({{relabelItem, {"relabelled", 1}}});
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QCOMPARE(labelOf(*plain, 1), std::string("relabelled"));
    }

    /* The connection goes while transactions are in flight: the server ends the session, or
     * does not answer by the deadline. A transaction whose end was read before keeps its
     * outcome; those that had not ended fail. The next transaction connects again and
     * prepares its statements anew, as the old session's died with it.
     */
    void connectionLostWithTransactionsInFlight_data()
    {
        QTest::addColumn<bool>("pastDeadline");
        QTest::addRow("the server ends the session") << false;
        QTest::addRow("no answer by the deadline") << true;
    }
    void connectionLostWithTransactionsInFlight()
    {
        QFETCH(bool, pastDeadline);
        sendTransaction({{insertItem, {1, "a"}}});
        // Reading a result of the next transaction reads the end of the first one.
        pipeline->begin();
        pipeline->run("SELECT 1", {});
        // Another connection holds the table, so that the server holds what comes next.
        const auto blocker = openDatabase(url);
        blocker->execute("BEGIN");
        blocker->execute("LOCK TABLE items IN ACCESS EXCLUSIVE MODE");
        pipeline->send(insertItem, {2, "b"});
        pipeline->commit();
        sendTransaction({{insertItem, {3, "c"}}});
        QCOMPARE(pipeline->inFlight(), size_t(3));

        const auto endSession = [&] {
            blocker->query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1",
                           {applicationName}, [](const Row &) {});
        };
        if (pastDeadline)
            connection->setDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
        else
            endSession();
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        const QString lost = failureOf([&] { pipeline->await(); });
        QVERIFY(!lost.isEmpty());
        if (pastDeadline)
            QCOMPARE(lost, QStringLiteral("PostgreSQL did not answer in time"));
        QVERIFY(!failureOf([&] { pipeline->await(); }).isEmpty());
        QCOMPARE(pipeline->inFlight(), size_t(0));
        QVERIFY(connection->isClosed());

        // A server that still holds them would run them once the table is free.
        if (pastDeadline)
            endSession();
        blocker->execute("COMMIT");
        connection->setDeadline(std::chrono::steady_clock::time_point::max());
        sendTransaction({{insertItem, {4, "d"}}});
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QCOMPARE(itemIds(*plain), (std::vector<std::int64_t>{1, 4}));
    }

    // Statements outside a pipeline need the connection out of pipeline mode: the last await
    // leaves it, and finish() does so while ended transactions still wait for their await.
    void lastAwaitLeavesPipelineMode()
    {
        const auto plainStatementRuns = [&] {
            return failureOf([&] {
                connection->sendQuery("SELECT 1");
                connection->collect("SELECT 1");
            });
        };
        sendTransaction({{insertItem, {1, "a"}}});
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QCOMPARE(plainStatementRuns(), QString());

        sendTransaction({{insertItem, {2, "b"}}});
        sendTransaction({{insertItem, {2, "again"}}});
        pipeline->finish();
        QCOMPARE(plainStatementRuns(), QString());
        QCOMPARE(failureOf([&] { pipeline->await(); }), QString());
        QVERIFY(failureOf([&] { pipeline->await(); }).contains(QLatin1String("duplicate key")));
        QCOMPARE(itemIds(*plain), (std::vector<std::int64_t>{1, 2}));
    }
};

MIRELO_TEST_MAIN(tst_PostgresPipeline)
#include "tst_postgrespipeline.moc"
