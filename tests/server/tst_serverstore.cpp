// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "bothengines.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include "store/migrations.h"
#include "store/opendatabase.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Collects the stored texts in the order forEachReport() hands them out. Each view is copied into
// a string, since it is used here after the callback has returned.
std::vector<std::string> reportTexts(Store &store, const std::string &product)
{
    std::vector<std::string> texts;
    store.forEachReport(product, [&](std::int64_t, std::string_view json) { texts.emplace_back(json); });
    return texts;
}

// Milliseconds since the epoch of a day in 2025, at noon UTC.
std::int64_t noonOf(int month, int day)
{
    // Noon is twelve hours from either end of the day, so even the first of a month lies clearly
    // inside that month in UTC. A cut-off of noonOf(3, 1) comes after all of February and leaves
    // March begun.
    return QDateTime(QDate(2025, month, day), QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Works on PostgreSQL alone, whose catalogue has a row for each table attached to reports. A table
// that was detached but still exists is not counted.
std::int64_t partitionCount(Database &db)
{
    std::int64_t count = 0;
    db.query("SELECT count(*) FROM pg_inherits WHERE inhparent = 'reports'::regclass", {},
             [&](const Row &row) { count = row.integer(0); });
    return count;
}

// Writes a batch of reports through insertReports(), or as the writer does: sent, then awaited.
void writeReports(Store &store, bool sentAhead, const std::vector<Report> &reports, bool createProducts)
{
    if (!sentAhead) {
        store.insertReports(reports, createProducts);
        return;
    }
    // A refused batch shows as a StoreError from awaitReports(), so the reports may be taken as
    // stored once that has returned.
    store.sendReports(reports, createProducts);
    store.awaitReports();
}

// Adds up the daily counts of the rollups, to be compared with reportCount(). An unknown product
// gives 0.
std::int64_t countedReports(Store &store, const std::string &product)
{
    std::int64_t counted = 0;
    for (const auto &day : store.productCounts(product, {}).reportsPerDay)
        counted += day.second;
    return counted;
}

} // namespace

// Every case runs on both engines, so that the one schema and the one set of statements
// are shown to behave alike.
class tst_ServerStore : public QObject
{
    Q_OBJECT

private:
    // Started once and shared by all tests. Every run asks it for a fresh database, so ids,
    // versions and counts start anew.
    BothEngines engines;

private Q_SLOTS:
    void initTestCase() { engines.start(); }
    void cleanupTestCase() { engines.stop(); }

    void productsAndSurveys_data() { BothEngines::addRows(); }
    // Follows products and surveys from creation to removal, checking after each group of steps
    // whether the version of the offers moved.
    void productsAndSurveys()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        std::int64_t version = store->offersVersion();
        // Tells whether the version moved since the last call and takes the new one as the next
        // starting point. Each call thus covers just the steps after the one before it, and
        // leaving one out would blame its changes on later steps.
        const auto changed = [&] {
            const std::int64_t now = store->offersVersion();
            const bool different = now != version;
            version = now;
            return different;
        };

        QVERIFY(store->addProduct("org.example.b"));
        QVERIFY(store->addProduct("org.example.a"));
        QVERIFY(changed());
        QVERIFY(!store->addProduct("org.example.a"));
        // The list is sorted by id, not by the order in which the products were added.
        QCOMPARE(store->products(), (std::vector<std::string>{"org.example.a", "org.example.b"}));

        QVERIFY(store->addSurvey({"11111111-2222-4333-8444-555555555555", "org.example.a", "https://s/1", "", true}));
        QVERIFY(store->addSurvey(
            {"22222222-2222-4333-8444-555555555555", "org.example.a", "https://s/2", "a.b == 1", true}));
        QVERIFY(store->addSurvey({"33333333-2222-4333-8444-555555555555", "org.example.b", "https://s/3", "", true}));
        QVERIFY(changed());
        // The uuid is taken, so the survey is refused even though it names another product. The
        // next one is refused because its product does not exist.
        QVERIFY(!store->addSurvey({"11111111-2222-4333-8444-555555555555", "org.example.b", "https://s/x", "", true}));
        QVERIFY(
            !store->addSurvey({"44444444-2222-4333-8444-555555555555", "org.example.none", "https://s/4", "", true}));
        // Refused additions must leave the version where it was.
        QVERIFY(!changed());

        QVERIFY(store->deactivateSurvey("11111111-2222-4333-8444-555555555555"));
        QVERIFY(changed());
        QVERIFY(!store->deactivateSurvey("99999999-2222-4333-8444-555555555555"));
        // A deactivated survey stays in its product's list, marked inactive. activeSurveys()
        // leaves it out and covers all products, which makes 3 - 1 = 2 below.
        const std::vector<Survey> ofA = store->surveys("org.example.a");
        QCOMPARE(ofA.size(), size_t(2));
        QCOMPARE(ofA[0].url, std::string("https://s/1"));
        QVERIFY(!ofA[0].active);
        QCOMPARE(ofA[1].target, std::string("a.b == 1"));
        QVERIFY(ofA[1].active);
        QCOMPARE(store->activeSurveys().size(), size_t(2));

        // Reports are no part of the offers: storing them must not move the version.
        store->insertReports({{"org.example.a", 1, "{}"}, {"org.example.b", 2, "{}"}}, false);
        QVERIFY(!changed());
        // Removing a product takes its surveys and reports with it. The other product keeps its
        // one report and its one survey, as the checks below show.
        QVERIFY(store->removeProduct("org.example.a"));
        QVERIFY(changed());
        QVERIFY(!store->removeProduct("org.example.a"));
        QCOMPARE(store->products(), std::vector<std::string>{"org.example.b"});
        QVERIFY(store->surveys("org.example.a").empty());
        QCOMPARE(store->reportCount("org.example.a"), 0);
        QCOMPARE(store->reportCount("org.example.b"), 1);
        QCOMPARE(store->activeSurveys().size(), size_t(1));
    }

    // Runs the test on both engines with both ways of writing, which must lead to the same stored
    // reports.
    void reports_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("sentAhead");
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            QTest::addRow("%s, one at a time", qPrintable(engine)) << engine << false;
            QTest::addRow("%s, sent ahead", qPrintable(engine)) << engine << true;
        }
    }
    void reports()
    {
        QFETCH(QString, engine);
        QFETCH(bool, sentAhead);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        // The product is created by hand here, so the first write passes false for createProducts.
        // Later writes pass true to have theirs created along with the reports.
        store->addProduct("p");
        // Quotes and backslashes escaped in JSON, together with characters of two and three UTF-8
        // bytes. The text must come back byte for byte.
        const std::string awkward = "{\"text\":\"quote \\\" backslash \\\\ \u00fcn\u00efc\u00f6d\u00e9 \u65e5\u672c\"}";
        // Written with the times 3000, 1000 and 2000, and read back sorted by time.
        writeReports(*store, sentAhead, {{"p", 3000, R"({"n":3})"}, {"p", 1000, awkward}, {"p", 2000, R"({"n":2})"}},
                     false);
        QCOMPARE(reportTexts(*store, "p"), (std::vector<std::string>{awkward, R"({"n":2})", R"({"n":3})"}));
        // Characters that separate a bulk load's fields and rows arrive as they were.
        const std::string separators = "tab\t newline\n return\r backslash-n \\n end\\";
        // This text is not JSON. The store keeps it all the same, and the report after it in the
        // batch stays a row of its own.
        writeReports(*store, sentAhead, {{"s", 5000, separators}, {"s", 5001, "{}"}}, true);
        QCOMPARE(reportTexts(*store, "s"), (std::vector<std::string>{separators, "{}"}));

        std::vector<std::int64_t> times;
        store->forEachReport("p", [&](std::int64_t time, std::string_view) { times.push_back(time); });
        QCOMPARE(times, (std::vector<std::int64_t>{1000, 2000, 3000}));

        // The cut-off itself is kept: of the times 1000, 2000 and 3000 just the first is before
        // 2000.
        QCOMPARE(store->purgeReportsBefore(2000), 1);
        QCOMPARE(store->reportCount("p"), 2);

        // A batch larger than one statement's group of rows keeps every report and its order.
        std::vector<Report> batch;
        for (int i = 0; i < 123; ++i)
            batch.push_back({"many", 10000 + i, "{\"i\":" + std::to_string(i) + "}"});
        writeReports(*store, sentAhead, batch, true);
        const std::vector<std::string> many = reportTexts(*store, "many");
        // The number of reports shows that none was lost or doubled where the batch is divided,
        // and the first and last text show that the order held.
        QCOMPARE(many.size(), size_t(123));
        QCOMPARE(many.front(), std::string("{\"i\":0}"));
        QCOMPARE(many.back(), std::string("{\"i\":122}"));

        writeReports(*store, sentAhead, {{"q", 1, "{}"}}, true);
        // The product was never added by name: writing a report for it with createProducts set was
        // enough.
        QVERIFY(store->hasProduct("q"));
        QCOMPARE(store->reportCount("q"), 1);
    }

    /* Retention removes what arrived before the cut-off, more rows than one slice of a
     * purge too, and on PostgreSQL it drops the months wholly before it.
     */
    void purge_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<std::int64_t>("before");
        // The counts are streamed as std::int64_t because Qt Test wants exactly the type of the
        // column; a plain int would not match.
        QTest::addColumn<std::int64_t>("removed");
        // Partitions exist on PostgreSQL alone, so the figure in the SQLite rows goes unchecked. A
        // month holding any report after the cut-off keeps its partition: on 15 February just
        // January's goes.
        QTest::addColumn<std::int64_t>("partitionsLeft");
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            QTest::addRow("%s, before all", qPrintable(engine))
                << engine << noonOf(1, 1) << std::int64_t(0) << std::int64_t(3);
            QTest::addRow("%s, within a month", qPrintable(engine))
                << engine << noonOf(2, 15) << std::int64_t(12002) << std::int64_t(2);
            QTest::addRow("%s, whole months", qPrintable(engine))
                << engine << noonOf(3, 1) << std::int64_t(12003) << std::int64_t(1);
        }
    }
    void purge()
    {
        QFETCH(QString, engine);
        QFETCH(std::int64_t, before);
        QFETCH(std::int64_t, removed);
        QFETCH(std::int64_t, partitionsLeft);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const std::string url = engines.freshUrl(engine);
        const auto store = Store::open(url);
        std::vector<Report> reports{{"p", noonOf(1, 15), "{}"}, {"p", noonOf(2, 20), "{}"}, {"p", noonOf(3, 15), "{}"}};
        // resize() keeps the three reports and appends 12001 copies of the given one, up to 12004.
        reports.resize(12004, {"p", noonOf(2, 10), "{}"});
        store->insertReports(reports, true);

        // The number returned has to include the reports of dropped months as well as those
        // deleted row by row.
        QCOMPARE(store->purgeReportsBefore(before), removed);
        QCOMPARE(store->reportCount("p"), std::int64_t(reports.size()) - removed);
        // The dashboard's daily counts follow, whether whole months went or slices of rows.
        std::int64_t counted = 0;
        for (const auto &day : store->productCounts("p", {}).reportsPerDay)
            counted += day.second;
        // The rollups and the rows are purged by different statements, so a month dropped without
        // its daily counts would show here.
        QCOMPARE(counted, store->reportCount("p"));
        std::vector<std::int64_t> times;
        store->forEachReport("p", [&](std::int64_t time, std::string_view) { times.push_back(time); });
        QVERIFY(std::all_of(times.begin(), times.end(), [&](std::int64_t time) { return time >= before; }));
        // Looks through a connection of its own, and therefore sees what the purge has committed.
        if (engine == QLatin1String("postgresql"))
            QCOMPARE(partitionCount(*openDatabase(url)), partitionsLeft);
        // A month dropped is made again for a report that arrives in it.
        store->insertReports({{"p", noonOf(1, 20), "{}"}}, false);
        QCOMPARE(store->reportCount("p"), std::int64_t(reports.size()) - removed + 1);
    }

    // A purge stopped halfway leaves a month detached and not dropped, or pending detach;
    // the next one finishes that month.
    void purgeFinishesAnInterruptedOne_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addRow("detached, not dropped") << false;
        QTest::addRow("left pending detach") << true;
    }
    // Brings January's partition into one of the two states by hand, then expects an ordinary
    // purge to clear it away.
    void purgeFinishesAnInterruptedOne()
    {
        QFETCH(bool, pending);
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        const std::string url = engines.freshUrl(QStringLiteral("postgresql"));
        const auto store = Store::open(url);
        store->insertReports({{"p", noonOf(1, 15), "{}"}, {"p", noonOf(2, 15), "{}"}}, true);
        // A second connection, apart from the store's. The timeout set on it below holds for its
        // own session and does not touch the purge.
        const auto db = openDatabase(url);
        if (pending) {
            // The detach waits for a transaction that read the reports, and is cut short meanwhile.
            const auto reader = openDatabase(url);
            // The open transaction keeps its lock on reports until COMMIT. A concurrent detach
            // first marks the partition as pending, commits that, and then waits for such
            // transactions, so it cannot finish.
            reader->execute("BEGIN");
            reader->query("SELECT count(*) FROM reports", {}, [](const Row &) {});
            // In milliseconds. Without it the detach would wait for the reader, which this same
            // thread commits only afterwards, and the test would hang.
            db->execute("SET statement_timeout = 300");
            bool cutShort = false;
            try {
                db->execute("ALTER TABLE reports DETACH PARTITION reports_2025_01 CONCURRENTLY");
            } catch (const StoreError &) {
                cutShort = true;
            }
            // Had the detach gone through, the row would test the same state as the other one, so
            // the interruption itself is checked.
            QVERIFY(cutShort);
            // Ends the reader's transaction, since its lock would hold up the purge as well.
            reader->execute("COMMIT");
        } else {
            // A plain detach completes at once and leaves reports_2025_01 as an ordinary table
            // that still holds its report.
            db->execute("ALTER TABLE reports DETACH PARTITION reports_2025_01");
        }

        // The January report counts as removed even when its table was no longer attached to
        // reports.
        QCOMPARE(store->purgeReportsBefore(noonOf(2, 1)), 1);
        QCOMPARE(store->reportCount("p"), 1);
        // Starts at -1, so that a query which hands out no row cannot pass for a count of 0.
        std::int64_t left = -1;
        // Asks for the table itself and not for the partitions of reports, where a detached table
        // would be missing although it still exists.
        db->query("SELECT count(*) FROM pg_class WHERE relname = 'reports_2025_01'", {},
                  [&](const Row &row) { left = row.integer(0); });
        QCOMPARE(left, 0);
        // The month is made again for a report that arrives in it.
        store->insertReports({{"p", noonOf(1, 20), "{}"}}, false);
        QCOMPARE(store->reportCount("p"), 2);
    }

    // A PostgreSQL database of the first schema, with its reports in one table, keeps them in partitions.
    void postgresReportsMovedIntoPartitions()
    {
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        const std::string url = engines.postgres().freshDatabase();
        {
            const auto first = openDatabase(url);
            // The tables of version 1, with reports as one plain table. The recorded version tells
            // Store::open() where to start migrating.
            for (const char *statement : {
                     "CREATE TABLE schema_version (version INTEGER NOT NULL)",
                     "INSERT INTO schema_version (version) VALUES (1)",
                     "CREATE TABLE products (id TEXT PRIMARY KEY)",
                     "CREATE TABLE surveys (uuid TEXT PRIMARY KEY, product TEXT NOT NULL, url TEXT NOT NULL,"
                     " target TEXT NOT NULL, active INTEGER NOT NULL, created_at BIGINT NOT NULL)",
                     "CREATE INDEX surveys_by_product ON surveys (product)",
                     "CREATE TABLE reports (id BIGSERIAL PRIMARY KEY, product TEXT NOT NULL,"
                     " received_at BIGINT NOT NULL, data TEXT NOT NULL)",
                     "CREATE INDEX reports_by_product_and_time ON reports (product, received_at)",
                     "CREATE INDEX reports_by_time ON reports (received_at)",
                     "CREATE TABLE offers_version (version BIGINT NOT NULL)",
                     "INSERT INTO offers_version (version) VALUES (1)",
                     "INSERT INTO products (id) VALUES ('p')",
                 })
                first->execute(statement, {});
            // January's report gets id 1 and March's id 2 from the table's sequence, which the ids
            // checked at the end build on.
            first->execute("INSERT INTO reports (product, received_at, data) VALUES ('p', $1, '{\"n\":1}'),"
                           " ('p', $2, '{\"n\":2}')",
                           {noonOf(1, 15), noonOf(3, 15)});
        }
        const auto store = Store::open(url);
        QCOMPARE(reportTexts(*store, "p"), (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
        const auto raw = openDatabase(url);
        // Partitions were made for January and March, the months that hold reports, and not for
        // the empty February between them.
        QCOMPARE(partitionCount(*raw), 2);
        // February's partition is made when its first report arrives.
        store->insertReports({{"p", noonOf(2, 15), R"({"n":3})"}}, false);
        std::vector<std::int64_t> ids;
        raw->query("SELECT id FROM reports ORDER BY received_at", {},
                   [&](const Row &row) { ids.push_back(row.integer(0)); });
        // Sorted by time, the ids read 1, 3, 2. The moved reports kept theirs, and the new one
        // took the next number instead of starting again at 1.
        QCOMPARE(ids, (std::vector<std::int64_t>{1, 3, 2}));
    }

    void schemaMigratedOnce_data() { BothEngines::addRows(); }
    void schemaMigratedOnce()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const std::string url = engines.freshUrl(engine);
        // The store is a temporary and is closed at the end of the statement, so the next line
        // opens the database afresh.
        Store::open(url)->addProduct("p");
        // Opening again finds the schema current and keeps the data.
        QCOMPARE(Store::open(url)->products(), std::vector<std::string>{"p"});

        auto raw = openDatabase(url);
        std::int64_t version = 0;
        raw->query("SELECT version FROM schema_version", {}, [&](const Row &row) { version = row.integer(0); });
        QCOMPARE(version, std::int64_t(currentSchemaVersion()));

        // Makes the database look as if a newer program had written it. Opening must refuse it,
        // since this one does not know that schema.
        raw->execute("UPDATE schema_version SET version = version + 1", {});
        QVERIFY_THROWS_EXCEPTION(StoreError, Store::open(url));
    }

    // Opening to read changes nothing: no schema in an empty database, no write at all.
    void readOnlyOpening_data() { BothEngines::addRows(); }
    void readOnlyOpening()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const std::string url = engines.freshUrl(engine);
        // Creates the SQLite file without any tables, so that the refusal below is about the
        // missing schema and not about a missing file.
        if (engine == QLatin1String("sqlite"))
            openDatabase(url);
        QVERIFY_THROWS_EXCEPTION(StoreError, Store::open(url, Store::Access::ReadOnly));
        std::int64_t tables = -1;
        // Counts the tables over a new connection. The refused opening must not have begun a
        // schema, on either engine.
        openDatabase(url)->query(
            engine == QLatin1String("sqlite")
                ? "SELECT COUNT(*) FROM sqlite_master"
                : "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()",
            {}, [&](const Row &row) { tables = row.integer(0); });
        QCOMPARE(tables, 0);

        Store::open(url)->addProduct("p");
        const auto reader = Store::open(url, Store::Access::ReadOnly);
        QCOMPARE(reader->products(), std::vector<std::string>{"p"});
        // Reading works on this store, but a write throws. The line after it opens the database
        // normally to confirm that no trace of q was left.
        QVERIFY_THROWS_EXCEPTION(StoreError, reader->addProduct("q"));
        QCOMPARE(Store::open(url)->products(), std::vector<std::string>{"p"});
    }

    void postgresRestartCostsNoWrite_data()
    {
        QTest::addColumn<bool>("sentAhead");
        QTest::addRow("one at a time") << false;
        QTest::addRow("sent ahead") << true;
    }
    // The first write leaves the store with a connection that the restart then breaks. The second
    // has to go through without an error reaching the caller.
    void postgresRestartCostsNoWrite()
    {
        QFETCH(bool, sentAhead);
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        const auto store = Store::open(engines.postgres().freshDatabase());
        writeReports(*store, sentAhead, {{"p", 1, "{}"}}, true);
        QVERIFY(engines.postgres().restart());
        writeReports(*store, sentAhead, {{"p", 2, "{}"}}, false);
        // Exactly 2: the second report was neither lost with the old connection nor stored twice
        // by being sent again.
        QCOMPARE(store->reportCount("p"), 2);
    }

    /* Transactions in flight together each store all their reports or none: one that
     * fails takes neither the one before nor the one after with it, nor the statements
     * it was the first to prepare (which the server skips in a failed transaction),
     * whether the one after was sent before its failure was known or after.
     */
    void postgresTransactionsInFlightFailAlone_data()
    {
        QTest::addColumn<bool>("sentBeforeFailureKnown");
        QTest::addRow("next sent before the failure is known") << true;
        QTest::addRow("next sent after the failure is known") << false;
    }
    // Sends a good batch, one the server refuses and another good one, with the last sent either
    // before or after the refusal is known.
    void postgresTransactionsInFlightFailAlone()
    {
        QFETCH(bool, sentBeforeFailureKnown);
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        const auto store = Store::open(engines.postgres().freshDatabase());
        // The cases need room for two batches at a time. With one, a send might have to wait for
        // the batch before it, and the order of events tested here would not come about.
        QCOMPARE(store->transactionsInFlight(), size_t(2));
        const std::string counted = R"({"a":{"v":1},"b":{"v":2}})";
        store->sendReports({{"p", noonOf(1, 10), counted}}, true);
        // Not UTF-8, which PostgreSQL refuses, in the first row, before the new statements
        // of two rows and of three counted values.
        std::vector<Report> refused(6, {"p", noonOf(1, 10), counted});
        // The byte 0xFF occurs nowhere in valid UTF-8. The other five reports are fine but share
        // the transaction, so they must not be stored either.
        refused.front().json = "{\"a\":\"\xff\"}";
        store->sendReports(refused, false);
        // Settles the oldest batch, the good one, without an error although the refused one is
        // already on its way.
        store->awaitReports();
        // Two rows and three counted values again, with nothing to look up on the way
        // that would show the failure.
        const std::vector<Report> next{{"p", noonOf(1, 10), R"({"a":"x"})"}, {"p", noonOf(1, 10), counted}};
        if (sentBeforeFailureKnown)
            store->sendReports(next, false);
        // This call is for the refused batch, so the error appears here. Any batch sent after it
        // remains to be awaited below.
        QVERIFY_THROWS_EXCEPTION(StoreError, store->awaitReports());
        if (!sentBeforeFailureKnown)
            store->sendReports(next, false);
        store->awaitReports();

        // 1 from the first batch, none of the refused six and 2 from the last make 3.
        QCOMPARE(store->reportCount("p"), 3);
        // The daily counts went back with the refused transaction too; otherwise they would exceed
        // the stored reports.
        QCOMPARE(countedReports(*store, "p"), 3);
    }

    void unusableUrlsRefused_data()
    {
        QTest::addColumn<QString>("url");
        // A scheme that belongs to neither engine.
        QTest::addRow("other engine") << QStringLiteral("mysql://localhost/reports");
        // With two slashes reports.db stands where a host would, and no absolute path follows.
        QTest::addRow("relative SQLite path") << QStringLiteral("sqlite://reports.db");
        // The path is absolute, but /dev/null is no directory, so no file can be created below it.
        QTest::addRow("SQLite file in a file") << QStringLiteral("sqlite:///dev/null/reports.db");
        // The form is right and just the connection fails. The caller gets the same StoreError as
        // for a malformed address.
        QTest::addRow("no PostgreSQL there") << QStringLiteral("postgresql://nobody@127.0.0.1:1/none");
    }
    void unusableUrlsRefused()
    {
        QFETCH(QString, url);
        QVERIFY_THROWS_EXCEPTION(StoreError, Store::open(url.toStdString()));
    }
};

// As the class with Q_OBJECT is defined in this source file, its generated moc code has to be
// included at the end.
MIRELO_TEST_MAIN(tst_ServerStore)
#include "tst_serverstore.moc"
