// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The report example's --submit mode, which the README's run command relies on: one
// submission to the real server, the stored report, and the offer printed back.

#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <memory>

namespace {

// Runs the report example as a child process against a real server process, then checks its exit
// code, its output and what the server stored. initTestCase() fills the database through server
// commands, keeps the uuids of two surveys with different targets, and only then starts the
// server. The test functions share that server, and start a new example process for each run
// through runExample(). manage() is the way to the same data from the side: it runs a server
// command on the database, even while the server is up, as the export after the submission does.
const QString product = QStringLiteral("org.example.mirelo-report");

struct Run
{
    // Stays -1 when the example did not start, crashed or ran out of time. That passes a check for
    // a non-zero code, so a test of a failure has to look at err as well, which is empty in that
    // case.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the example ends, for at most 30 seconds. QProcess buffers both output channels
// meanwhile, so a long output cannot stall the child.
Run runExample(const QStringList &arguments)
{
    QProcess example;
    example.start(QStringLiteral(MIRELO_REPORT_EXAMPLE), arguments);
    // After a crash the exit code means nothing, so the exit status is checked before the code is
    // used.
    if (!example.waitForFinished(30000) || example.exitStatus() != QProcess::NormalExit)
        return {};
    return {example.exitCode(), QString::fromUtf8(example.readAllStandardOutput()),
            QString::fromUtf8(example.readAllStandardError())};
}

} // namespace

class tst_ReportSubmit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void submitsAndPrintsTheMatchingSurvey();
    void failsWhenTheServerRefusesOrIsAway_data();
    void failsWhenTheServerRefusesOrIsAway();

private:
    QString manage(const QStringList &arguments);

    const QString database = QString::fromStdString(MireloTest::freshSqliteUrl());
    QString offeredUuid;
    QString heldBackUuid;
    // Null until initTestCase() has added the product and both surveys.
    std::unique_ptr<MireloTest::ServerProcess> server;
};

// Appends the shared database to the arguments and returns what the command printed. A failed
// command only warns here; callers notice it by what is missing from the output, such as a uuid or
// an exported line.
QString tst_ReportSubmit::manage(const QStringList &arguments)
{
    const MireloTest::CommandResult result =
        MireloTest::runServerCommand(arguments + QStringList{QStringLiteral("--database"), database});
    if (result.exitCode != 0)
        qWarning("mirelo-server %s: %s", qPrintable(arguments.join(u' ')), result.err.constData());
    return QString::fromUtf8(result.out);
}

void tst_ReportSubmit::initTestCase()
{
    manage({QStringLiteral("product"), QStringLiteral("add"), product});
    // Takes the first uuid in a command's output, in lower case only. Without a match captured()
    // is empty, and the check below then fails initTestCase(), after which Qt Test runs none of
    // the test functions.
    const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    // The second survey asks for more than a hundred hours of use, which a fresh start lacks.
    heldBackUuid = uuid.match(manage({QStringLiteral("survey"), QStringLiteral("add"), product, QStringLiteral("--url"),
                                      QStringLiteral("https://survey.example.org/power-users"),
                                      QStringLiteral("--target"), QStringLiteral("usageTime.value > 360000")}))
                       .captured();
    offeredUuid = uuid.match(manage({QStringLiteral("survey"), QStringLiteral("add"), product, QStringLiteral("--url"),
                                     QStringLiteral("https://survey.example.org/first-steps"),
                                     QStringLiteral("--target"), QStringLiteral("startCount.value >= 1")}))
                      .captured();
    QVERIFY(!offeredUuid.isEmpty() && !heldBackUuid.isEmpty());
    server = std::make_unique<MireloTest::ServerProcess>(QStringList{QStringLiteral("--database"), database});
    QVERIFY2(server->started(), qPrintable(server->log()));
}

void tst_ReportSubmit::submitsAndPrintsTheMatchingSurvey()
{
    const Run run =
        runExample({QStringLiteral("--submit"), server->url().toString(), QStringLiteral("BasicUsageStatistics")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QLatin1String("Survey offered: https://survey.example.org/first-steps")),
             qPrintable(run.out));
    QVERIFY(run.out.contains(offeredUuid));
    QVERIFY(!run.out.contains(heldBackUuid));
    QVERIFY(run.out.contains(QLatin1String("The server accepted the report.")));

    // Exactly one report arrived, with the mode's sources.
    const QStringList lines = manage({QStringLiteral("export"), product}).split(u'\n', Qt::SkipEmptyParts);
    // The export prints one report per line. The count also relies on no other test function
    // storing a report for this product before this one.
    QCOMPARE(lines.size(), 1);
    const QJsonObject report =
        QJsonDocument::fromJson(lines.first().toUtf8()).object().value(QLatin1String("report")).toObject();
    QVERIFY(report.contains(QLatin1String("startCount")));
    QVERIFY(report.contains(QLatin1String("platform")));
    // An output that is not JSON would give an empty object and pass this check, so the two checks
    // before it have to prove that the report has content.
    QVERIFY(!report.contains(QLatin1String("screens")));
}

void tst_ReportSubmit::failsWhenTheServerRefusesOrIsAway_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Names no --submit address, so the test function adds that of the running server.
    QTest::addRow("unknown product") << QStringList{QStringLiteral("--product"), QStringLiteral("org.example.unknown")}
                                     << QStringLiteral("refused the probe");
    QTest::addRow("nobody listening") << QStringList{QStringLiteral("--submit"), QStringLiteral("http://127.0.0.1:1/")}
                                      << QStringLiteral("could not be reached");
    QTest::addRow("not http") << QStringList{QStringLiteral("--submit"), QStringLiteral("ftp://127.0.0.1/")}
                              << QStringLiteral("is not an http or https address");
}

void tst_ReportSubmit::failsWhenTheServerRefusesOrIsAway()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Only rows about the server's answer get here; the others bring an address that must fail by
    // itself.
    if (!arguments.contains(QLatin1String("--submit")))
        arguments << QStringLiteral("--submit") << server->url().toString();
    const Run run = runExample(arguments << QStringLiteral("BasicUsageStatistics"));
    QVERIFY(run.exitCode != 0);
    // Tells the intended failure from a crash or a timeout, which leave err empty.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

MIRELO_TEST_MAIN(tst_ReportSubmit)
#include "tst_reportsubmit.moc"
