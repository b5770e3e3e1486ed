// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The README's loop command, scripts/run-example.sh, as a newcomer runs it first. It runs
// on the programs of this build: cmake is replaced by a stand-in that builds nothing, and
// the package tools by stand-ins that report every package installed, so nothing is
// built or installed; each stand-in notes its call.

#include "httpclient.h"
#include "testenvironment.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

namespace {

// Runs the script as a child process whose PATH starts with a temporary directory of replacement
// tools, then checks what it prints, how it exits and which tools it called. initTestCase() writes
// the tools and prepares the environment once; start() gives that environment to every script
// process, and run() adds the wait for its end. The tools append to one log, which toolCalls()
// reads and init() removes before each test function and data row, so the calls seen belong to the
// current one. An exit code of -1 marks a run that crashed or took too long.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Captures the port the server reports, which loopWithoutTerminal() needs to check that the server
// has gone.
const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));

// True only when the connection is actively refused, which shows that nothing listens on the port.
// A timeout or another error gives false, so a server that hangs does not pass for one that has
// ended.
bool refusesConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return !socket.waitForConnected(5000) && socket.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace

class tst_RunExample : public QObject
{
    Q_OBJECT

private:
    // Holds the replacement tools and their log, and is deleted with the test object.
    QTemporaryDir tools;
    // Starts as a copy of the test's own environment, so the script still finds the ordinary
    // commands; initTestCase() changes only PATH and BUILD_DIR.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    QString toolLog() const { return tools.filePath(QStringLiteral("calls.log")); }
    // One entry per call, as the tool's name and its arguments. A log that does not exist means
    // that no tool was called and gives an empty list, not an error.
    QStringList toolCalls() const
    {
        QFile log(toolLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Writes an executable shell script that logs its call before it runs the body, so a body that
    // exits at once is logged too. A failing QVERIFY leaves only this helper: the test is marked
    // as failed, but the caller goes on.
    void addTool(const QString &name, const QString &body)
    {
        QFile tool(tools.filePath(name));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        // The three arguments are filled in with one arg() call, so a percent sign inside one of
        // them is not taken for a placeholder. For cmake the lines after the first are an echo of
        // "cmake" with its arguments into the log, then "exit 0".
        tool.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n%3\n").arg(name, toolLog(), body).toUtf8());
        // Flushes the script to disk and releases it; Linux refuses to execute a file that is
        // still open for writing.
        tool.close();
        QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void start(QProcess &script, const QStringList &arguments)
    {
        script.setProcessEnvironment(environment);
        // Gives the script no terminal and an input that ends at once, so a question it asks
        // cannot keep the test waiting.
        script.setStandardInputFile(QProcess::nullDevice());
        script.start(QStringLiteral(MIRELO_RUN_EXAMPLE), arguments);
    }
    // For scripts that end by themselves, within two minutes. A script that stays up, as with
    // --keep-serving, needs start() and its own waiting.
    Run run(const QStringList &arguments)
    {
        QProcess script;
        start(script, arguments);
        if (!script.waitForFinished(120000) || script.exitStatus() != QProcess::NormalExit)
            return {};
        return {script.exitCode(), QString::fromUtf8(script.readAllStandardOutput()),
                QString::fromUtf8(script.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tools.isValid());
        addTool(QStringLiteral("cmake"), QStringLiteral("exit 0"));
        addTool(QStringLiteral("dpkg-query"), QStringLiteral("printf 'install ok installed'"));
        // This tool and sudo fail when called, so an attempt to install something is logged and
        // gets nowhere.
        addTool(QStringLiteral("apt-get"), QStringLiteral("exit 1"));
        addTool(QStringLiteral("sudo"), QStringLiteral("exit 1"));
        // The first match in PATH wins, so the directory has to come before the system's own
        // entries.
        environment.insert(QStringLiteral("PATH"),
                           tools.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(MIRELO_BUILD_DIR));
    }
    void init() { QFile::remove(toolLog()); }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addRow("--help") << QStringList{QStringLiteral("--help")};
        QTest::addRow("-h") << QStringList{QStringLiteral("-h")};
        QTest::addRow("after a mode") << QStringList{QStringLiteral("BasicUsageStatistics"), QStringLiteral("--help")};
    }
    void help()
    {
        QFETCH(QStringList, arguments);
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.startsWith(QLatin1String("Usage: scripts/run-example.sh")), qPrintable(result.out));
        // Help has to be printed before the script looks for packages or starts a build.
        QCOMPARE(toolCalls(), QStringList());
    }

    // The script names the modes without building the example, so its list must be the example's.
    void helpNamesTheExamplesModes()
    {
        const QString help = run({QStringLiteral("--help")}).out;
        const qsizetype heading = help.indexOf(QLatin1String("Telemetry modes"));
        QVERIFY(heading >= 0);
        QStringList listed;
        // Drops the heading itself; a length of -1 keeps all the lines after it.
        for (const QString &line : help.mid(heading).split(QLatin1Char('\n')).mid(1, -1)) {
            // The first word of an indented line is taken as a mode. Every indented line down to
            // the end of the help counts, so another indented block below the list would break the
            // comparison.
            if (line.startsWith(QLatin1String("  ")))
                listed.append(line.trimmed().section(QLatin1Char(' '), 0, 0));
        }

        QProcess example;
        example.start(QStringLiteral(MIRELO_REPORT_EXAMPLE), {QStringLiteral("--help")});
        QVERIFY(example.waitForFinished(30000));
        const QRegularExpressionMatch modes = QRegularExpression(QStringLiteral("Modes: ([^\\n]*)"))
                                                  .match(QString::fromUtf8(example.readAllStandardOutput()));
        QVERIFY(modes.hasMatch());
        // Compares the order as well as the names, so both programs must list the modes in the
        // same sequence.
        QCOMPARE(listed, modes.captured(1).split(QStringLiteral(", ")));
    }

    void refusedBeforeAnythingIsSetUp_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::addRow("unknown mode") << QStringList{QStringLiteral("BasicUsage")}
                                      << QStringLiteral("unknown telemetry mode \"BasicUsage\"");
        QTest::addRow("unknown mode, report only")
            << QStringList{QStringLiteral("--report-only"), QStringLiteral("All")}
            << QStringLiteral("unknown telemetry mode \"All\"");
        QTest::addRow("unknown option") << QStringList{QStringLiteral("--serve")}
                                        << QStringLiteral("unknown option --serve");
        QTest::addRow("two modes") << QStringList{QStringLiteral("NoTelemetry"), QStringLiteral("BasicUsageStatistics")}
                                   << QStringLiteral("name one telemetry mode");
        QTest::addRow("keep serving a report")
            << QStringList{QStringLiteral("--report-only"), QStringLiteral("--keep-serving")}
            << QStringLiteral("--keep-serving belongs to the whole loop");
    }
    void refusedBeforeAnythingIsSetUp()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run result = run(arguments);
        // A wrong command line has its own exit code, which keeps it apart from a loop that
        // started and then failed.
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        // No logged call shows that the arguments were checked before any package query or build.
        QCOMPARE(toolCalls(), QStringList());
    }

    void reportOnlyNamesEverySource()
    {
        const Run result = run({QStringLiteral("--report-only"), QStringLiteral("DetailedUsageStatistics")});
        QCOMPARE(result.exitCode, 0);
        // Cuts out the text between the heading and the next blank line. Without the heading the
        // result is empty, and the size check below fails.
        const QString sources =
            result.out.section(QLatin1String("Data sources of"), 1).section(QLatin1String("\n\n"), 0, 0);
        const QStringList lines = sources.split(QLatin1Char('\n')).mid(1);
        // Keeps the loop from passing on an empty list.
        QVERIFY(lines.size() > 10);
        for (const QString &line : lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\w+: \\S")).match(line).hasMatch(), qPrintable(line));
        // Qt's own warnings about standard directories begin with this word, and a newcomer should
        // not see them.
        QVERIFY2(!(result.out + result.err).contains(QLatin1String("QStandardPaths")), qPrintable(result.err));
    }

    void loopWithoutTerminal()
    {
        const Run result = run({});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        const QString &out = result.out;
        // Counts matches in the whole output. The multiline option lets ^ and $ match at each
        // line, not only at the ends of the text.
        const auto count = [&](const QString &pattern) {
            qsizetype found = 0;
            auto matches = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(out);
            while (matches.hasNext()) {
                matches.next();
                ++found;
            }
            return found;
        };
        // Two surveys added and one offered, each with its uuid and target labelled.
        QCOMPARE(count(QStringLiteral("^  uuid: +[0-9a-f]{8}-[0-9a-f-]{27}$")), 3);
        QCOMPARE(count(QStringLiteral("^  target: +\\S")), 3);
        const qsizetype accepted = out.indexOf(QLatin1String("The server accepted the report."));
        QVERIFY(accepted >= 0);
        // A missing offer gives -1, which is below any valid position, so this check covers both
        // the presence of the offer and the order.
        QVERIFY2(accepted < out.indexOf(QLatin1String("Survey offered: https://survey.example.org/first-steps")),
                 qPrintable(out));
        // The server is gone with the script, so no address of it is offered.
        QVERIFY2(!out.contains(QLatin1String("/dashboard/")), qPrintable(out));
        QVERIFY(out.contains(QLatin1String("--keep-serving")));
        QVERIFY2(!(out + result.err).contains(QLatin1String("QStandardPaths")), qPrintable(result.err));
        const QRegularExpressionMatch port = listening.match(out);
        QVERIFY(port.hasMatch());
        // The script has ended by now, and its server must have ended with it.
        QVERIFY(refusesConnections(quint16(port.captured(1).toUInt())));
    }

    // Uses start() because the script serves until it is told to stop, so the test follows the
    // output while it runs.
    void keepServingUntilInterrupted()
    {
        QProcess script;
        start(script, {QStringLiteral("--keep-serving")});
        QByteArray out;
        // The line break at the end is part of the pattern: output arrives in pieces, and without
        // it a token cut off in the middle would already match.
        const QRegularExpression dashboard(
            QStringLiteral("Open http://127\\.0\\.0\\.1:(\\d+)/dashboard/\\?product=\\S+#token=\\w+\\n"));
        QRegularExpressionMatch address;
        // Ends when the address is found, when the script has stopped, or when two minutes pass
        // without new output. The pieces are collected in out, since the address may be spread
        // over several reads.
        while (!address.hasMatch() && script.state() != QProcess::NotRunning && script.waitForReadyRead(120000)) {
            out += script.readAllStandardOutput();
            address = dashboard.match(QString::fromUtf8(out));
        }
        QVERIFY2(address.hasMatch(), out.constData());
        const quint16 port = quint16(address.captured(1).toUInt());
        QCOMPARE(MireloTest::request(port, "GET", "/dashboard/").status, 200);
        QCOMPARE(MireloTest::request(port, "GET", "/health").status, 204);

        // Sends SIGTERM. The script has to catch it, stop its server and exit with 0; ending by
        // the signal itself would show as a crash in exitStatus().
        script.terminate();
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitStatus(), QProcess::NormalExit);
        QCOMPARE(script.exitCode(), 0);
        QVERIFY(refusesConnections(port));
    }
};

MIRELO_TEST_MAIN(tst_RunExample)
#include "tst_runexample.moc"
