// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "bothengines.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Checks that running servers notice what another process changes in their database. Servers run
// inside the test, changes are made by the command-line program on the same database URL, and the
// effect is read back over HTTP. One test adds a product on either engine and expects the very
// next request to know it. The other keeps two servers on one PostgreSQL database and follows a
// survey through adding, deactivating, a database restart and the removal of its product.
const QString product = QStringLiteral("org.example.app");

// The servers here never poll for changes within a test's time, so what they serve after
// a change in another process came by notification or by looking the product up.
ServerOptions withoutPolling(const std::string &databaseUrl)
{
    ServerOptions options;
    options.databaseUrl = databaseUrl;
    options.offersPollInterval = std::chrono::hours(1);
    return options;
}

// Qualifying the call selects the function that takes a port. The list holds survey uuids, or a
// single status such as "404".
QStringList offeredBy(const InProcessServer &server)
{
    return MireloTest::offeredBy(server.port(), product);
}

// Runs to its end before returning, so a change made by the command is in the database when the
// next request is sent.
CommandResult runOn(const std::string &databaseUrl, const QStringList &arguments)
{
    return runServerCommand(arguments + QStringList{QStringLiteral("--database"), QString::fromStdString(databaseUrl)});
}

} // namespace

// A product added or a survey changed by another process is served at once.
class tst_OfferChanges : public QObject
{
    Q_OBJECT

private:
    // The cluster is started once for all cases; each case takes a fresh database from it, so none
    // sees another's products.
    BothEngines engines;

private Q_SLOTS:
    void initTestCase() { engines.start(); }
    void cleanupTestCase() { engines.stop(); }

    void productAddedIsServedAtOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("method");
        // Gives four rows, a GET and a POST for each engine, since both kinds of request must find
        // a new product.
        for (const char *engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s probe", engine) << QString::fromLatin1(engine) << QByteArray("GET");
            QTest::addRow("%s report", engine) << QString::fromLatin1(engine) << QByteArray("POST");
        }
    }
    void productAddedIsServedAtOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, method);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const std::string url = engines.freshUrl(engine);
        InProcessServer server(withoutPolling(url));
        const QByteArray path = "/receiver/submit/org.example.new";
        // Asking before the product exists makes the server meet it as unknown, so the 200 further
        // down also shows that the miss was not remembered.
        QCOMPARE(request(server.port(), method, path, method == "POST" ? "{}" : "").status, 404);
        QCOMPARE(
            request(server.port(), method, "/receiver/submit/org.example.none", method == "POST" ? "{}" : "").status,
            404);

        QCOMPARE(
            runOn(url, {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.new")}).exitCode,
            0);
        // Asked once, without retrying: the first request after the command must already succeed.
        const HttpAnswer answer = request(server.port(), method, path, method == "POST" ? "{}" : "");
        QCOMPARE(answer.status, 200);
        if (method == "POST")
            QCOMPARE(answer.body, QByteArray("{\"surveys\":[]}"));
        // Only the POST made after the product was added counts as a report; the one answered 404
        // left nothing, and a GET stores none.
        QCOMPARE(server.store().reportCount("org.example.new"), method == "POST" ? 1 : 0);
    }

    // Every server on one PostgreSQL database hears of a change, also after the database restarted.
    void surveyChangesReachEveryServer()
    {
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        const std::string url = engines.postgres().freshDatabase();
        InProcessServer first(withoutPolling(url));
        InProcessServer second(withoutPolling(url));
        // The fixture has added the product, so the answer is an empty list; an unknown product
        // would give "404".
        QCOMPARE(offeredBy(first), QStringList());

        const auto addSurvey = [&] {
            const CommandResult added = runOn(url, {QStringLiteral("survey"), QStringLiteral("add"), product,
                                                    QStringLiteral("--url"), QStringLiteral("https://s.example/")});
            // The command prints the new survey's uuid. The callers check that it is not empty
            // before comparing with it.
            return QString::fromUtf8(added.out.trimmed());
        };
        const QString survey = addSurvey();
        QVERIFY(!survey.isEmpty());
        // The notification arrives in its own time, so each try sends a new request until the
        // survey shows up.
        QTRY_COMPARE(offeredBy(first), QStringList{survey});
        QTRY_COMPARE(offeredBy(second), QStringList{survey});

        // With this survey out of the way, the one added after the restart can be expected alone.
        QCOMPARE(runOn(url, {QStringLiteral("survey"), QStringLiteral("deactivate"), survey}).exitCode, 0);
        QTRY_COMPARE(offeredBy(first), QStringList());
        QTRY_COMPARE(offeredBy(second), QStringList());

        QVERIFY(engines.postgres().restart());
        const QString afterRestart = addSurvey();
        QVERIFY(!afterRestart.isEmpty());
        // The restart cut the servers' database connections, and the survey may have been added
        // before they were back. The longer limit of 20 s leaves time to reconnect and catch up.
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(first), QStringList{afterRestart}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(second), QStringList{afterRestart}, 20000);

        QCOMPARE(runOn(url, {QStringLiteral("product"), QStringLiteral("remove"), product, QStringLiteral("--yes")})
                     .exitCode,
                 0);
        // A removed product must turn into "404", not into the empty list of a product without
        // surveys.
        QTRY_COMPARE(offeredBy(first), QStringList{QStringLiteral("404")});
        QTRY_COMPARE(offeredBy(second), QStringList{QStringLiteral("404")});
    }
};

MIRELO_TEST_MAIN(tst_OfferChanges)
#include "tst_offerchanges.moc"
