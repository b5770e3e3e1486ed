// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "bothengines.h"
#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QDateTime>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <functional>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

const std::string product = "org.example.app";
const QString surveyUuid = QStringLiteral("6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e");

QString pathOf(const std::string &sqliteUrl)
{
    return QString::fromStdString(sqliteUrl.substr(std::string("sqlite://").size()));
}

//! What export and survey list print of the database at \a url.
QByteArray contents(const std::string &url)
{
    const QStringList onDatabase{QStringLiteral("--database"), QString::fromStdString(url)};
    const QString id = QString::fromStdString(product);
    const CommandResult exported = runServerCommand(QStringList{QStringLiteral("export"), id} + onDatabase);
    const CommandResult surveys =
        runServerCommand(QStringList{QStringLiteral("survey"), QStringLiteral("list"), id} + onDatabase);
    if (exported.exitCode != 0 || surveys.exitCode != 0)
        qWarning("reading %s failed: %s%s", url.c_str(), exported.err.constData(), surveys.err.constData());
    return exported.out + surveys.out;
}

} // namespace

/* The backups that the operations page gives, taken while the server runs, restore a
 * database from which export gives the same reports, and which a server takes on: SQLite's
 * online backup, and PostgreSQL's pg_dump and pg_restore.
 */
class tst_ServerBackup : public QObject
{
    Q_OBJECT

private:
    BothEngines engines;

    // Reports of three months (three partitions on PostgreSQL), a survey, and reports
    // the running server stores.
    static void fill(InProcessServer &server)
    {
        const std::int64_t day = 24 * 60 * 60 * 1000;
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        server.store().insertReports({{product, now - 70 * day, "{\"old\":1}"},
                                      {product, now - 35 * day, "{\"older\":\"x,\\\"y\\\"\"}"},
                                      {product, now - day, "{\"recent\":[1,2]}"}},
                                     false);
        Survey survey;
        survey.uuid = surveyUuid.toStdString();
        survey.product = product;
        survey.url = "https://s.example/";
        survey.target = "usageTime.value > 3600";
        QVERIFY(server.store().addSurvey(survey));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(request(server.port(), "POST", "/receiver/submit/org.example.app",
                             "{\"n\":" + QByteArray::number(i) + "}")
                         .status,
                     200);
    }

    /* Fills the database at \a url through a server, runs \a backUp while it serves, and
     * stores one more report after it; answers what export and survey list gave at the
     * backup.
     */
    static QByteArray backUpWhileServing(const std::string &url, const std::function<CommandResult()> &backUp)
    {
        ServerOptions options;
        options.databaseUrl = url;
        InProcessServer server(options);
        fill(server);
        const QByteArray before = contents(url);
        const CommandResult backedUp = backUp();
        if (backedUp.exitCode != 0 || !backedUp.err.isEmpty()) {
            qWarning("the backup failed: %s", backedUp.err.constData());
            return {};
        }
        if (request(server.port(), "POST", "/receiver/submit/org.example.app", "{\"after\":1}").status != 200)
            qWarning("the report after the backup was not stored");
        return before;
    }

    // A server on the restored database stores reports as before.
    static int reportAfterRestore(const std::string &url)
    {
        ServerOptions options;
        options.databaseUrl = url;
        InProcessServer server(options);
        return request(server.port(), "POST", "/receiver/submit/org.example.app", "{}").status;
    }

private Q_SLOTS:
    void initTestCase() { engines.start(); }
    void cleanupTestCase() { engines.stop(); }

    // sqlite3's .backup while the server runs, then .restore over the database it went on with.
    void sqliteOnlineBackup()
    {
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite3.isEmpty())
            QSKIP("the sqlite3 program (Debian's sqlite3) is not installed");
        const std::string url = freshSqliteUrl();
        const QString backup = pathOf(freshSqliteUrl());
        const QByteArray before = backUpWhileServing(url, [&] {
            return runProgram(sqlite3, {pathOf(url), QStringLiteral(".backup '%1'").arg(backup)});
        });
        QCOMPARE(before.count('\n'), 9);
        QCOMPARE(contents("sqlite://" + backup.toStdString()), before);
        QVERIFY(contents(url) != before);

        const CommandResult restored = runProgram(sqlite3, {pathOf(url), QStringLiteral(".restore '%1'").arg(backup)});
        QVERIFY2(restored.exitCode == 0 && restored.err.isEmpty(), restored.err.constData());
        QCOMPARE(contents(url), before);
        QCOMPARE(reportAfterRestore(url), 200);
    }

    // pg_dump while the server runs, pg_restore into a database made anew.
    void postgresDumpAndRestore()
    {
        SKIP_UNLESS_ENGINE_RUNS(engines, QStringLiteral("postgresql"));
        PostgresCluster &cluster = engines.postgres();
        const std::string url = cluster.freshDatabase();
        const QString dump =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/mirelo.dump");
        const QByteArray before = backUpWhileServing(url, [&] {
            return runProgram(cluster.program(QStringLiteral("pg_dump")),
                              {QStringLiteral("--format=custom"), QStringLiteral("--file=") + dump,
                               QStringLiteral("--dbname=") + QString::fromStdString(url)});
        });
        QCOMPARE(before.count('\n'), 9);
        QVERIFY(contents(url) != before);

        const std::string restoredUrl = cluster.freshDatabase();
        const CommandResult restored =
            runProgram(cluster.program(QStringLiteral("pg_restore")),
                       {QStringLiteral("--exit-on-error"),
                        QStringLiteral("--dbname=") + QString::fromStdString(restoredUrl), dump});
        QVERIFY2(restored.exitCode == 0, restored.err.constData());
        QCOMPARE(contents(restoredUrl), before);
        QCOMPARE(reportAfterRestore(restoredUrl), 200);
        QCOMPARE(Store::open(restoredUrl)->reportCount(product), 9);
    }
};

MIRELO_TEST_MAIN(tst_ServerBackup)
#include "tst_serverbackup.moc"
