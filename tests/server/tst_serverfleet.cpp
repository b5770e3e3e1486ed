// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "postgrescluster.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtTest/QTest>

using namespace MireloTest;

namespace {

// Runs two server processes on one PostgreSQL database and checks that changes made by separate
// commands show up in the answers of both. The one test takes a product through its stages in
// order: unknown, added, given a survey, survey deactivated. After each command it polls both
// servers, and the last step needs the uuid that adding the survey printed.
const QString product = QStringLiteral("org.example.app");

QStringList offeredBy(const ServerProcess &server)
{
    // The qualifier is needed: unqualified, the name would find this one-argument function and
    // hide the shared helper.
    return MireloTest::offeredBy(server.port(), product);
}

} // namespace

// Several servers on one PostgreSQL database answer alike: a change made through any of
// them reaches the others' answers within five seconds.
class tst_ServerFleet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changesReachEveryServer()
    {
        PostgresCluster postgres;
        if (!postgres.isRunning())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL server could be started: ") + postgres.whyNot()));
        const QStringList onDatabase{QStringLiteral("--database"), QString::fromStdString(postgres.freshDatabase())};
        ServerProcess first(onDatabase);
        ServerProcess second(onDatabase);
        QVERIFY2(first.started(), qPrintable(first.log()));
        QVERIFY2(second.started(), qPrintable(second.log()));
        // Asking before the product exists makes the first server answer for it once, so the next
        // step has to change an answer already given.
        QCOMPARE(offeredBy(first), QStringList{QStringLiteral("404")});

        QCOMPARE(runServerCommand(QStringList{QStringLiteral("product"), QStringLiteral("add"), product} + onDatabase)
                     .exitCode,
                 0);
        // An empty list means the product is known but has no survey to offer, unlike the "404"
        // entry before. Polling is needed because the command can finish before the servers notice
        // its change.
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(first), QStringList(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(second), QStringList(), 5000);

        const CommandResult added =
            runServerCommand(QStringList{QStringLiteral("survey"), QStringLiteral("add"), product,
                                         QStringLiteral("--url"), QStringLiteral("https://survey.example.com/s")}
                             + onDatabase);
        QCOMPARE(added.exitCode, 0);
        const QStringList survey{QString::fromUtf8(added.out.trimmed())};
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(first), survey, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(second), survey, 5000);

        QCOMPARE(runServerCommand(QStringList{QStringLiteral("survey"), QStringLiteral("deactivate"), survey.first()}
                                  + onDatabase)
                     .exitCode,
                 0);
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(first), QStringList(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(offeredBy(second), QStringList(), 5000);
    }
};

MIRELO_TEST_MAIN(tst_ServerFleet)
#include "tst_serverfleet.moc"
