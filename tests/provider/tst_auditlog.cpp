// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "common/auditlog_p.h"
#include "provider/report_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>

#include <csignal>
#include <sys/resource.h>

using namespace Vantora;
using MireloTest::FixedSource;

namespace {

// The milliseconds are zero, which gives the short file name: 14:07:09 on 5 March 2024 becomes
// 20240305-140709.log. The tests spell this name out, so a change here has to be made in them too.
const QDateTime submissionTime(QDate(2024, 3, 5), QTime(14, 7, 9));

QByteArray readLog(const QString &name)
{
    return MireloTest::fileContents(AuditLog::directory() + QLatin1Char('/') + name);
}

// Text that is not valid JSON parses to a null document, whose object is empty. A broken log
// therefore fails the comparison in the test instead of ending it early.
QJsonObject readLogObject(const QString &name)
{
    return QJsonDocument::fromJson(readLog(name)).object();
}

//! Records what \a provider would report now, as the provider does after a submission.
QString writeAuditLog(Provider &provider, const QDateTime &time)
{
    // Runs the two steps of an audit entry: the report picks and reads the sources for the current
    // mode, and the log stores that record under the given time. The result is the full path of
    // the written file, or a null string when writing failed.
    return AuditLog::write(Report::build(provider.dataSources(), provider.telemetryMode()).toAuditLogRecord(), time);
}

//! Lets no file of this process grow beyond \a bytes while it lives, as a full disk would.
class FileSizeLimit
{
public:
    // The old limit is saved first, because both the new limit and the destructor are built on it.
    // The signal is ignored before the limit is lowered, so there is no moment in which a write
    // could run into the limit with the default handler, which ends the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Beyond the limit a write fails with EFBIG instead of ending the process.
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the saved value keeps the hard limit as it was. A process without privileges may
        // raise its soft limit again only up to the hard one, so lowering both would leave the
        // destructor unable to undo it.
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the limit goes up again before the signal gets its
    // former handler back.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    // The soft and hard limit as found by the constructor. Both are put back by the destructor, so
    // these objects have to end in the reverse order of their creation if they are nested.
    rlimit saved;
    void (*previousHandler)(int);
};

} // namespace

// Writes audit entries from providers set up with known sources and reads the files back from the
// log directory. Every test starts from the state that init() prepares, and most use the same
// submission time, so they can name the expected file directly. The fixed sources also count how
// often their data was asked for, which shows what the report left untouched and not merely
// unwritten.
class tst_AuditLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    // countersAreLogged() expects a debug message, and QtTest fails a test whose expected message
    // does not come, so debug output has to be switched on before it runs.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo.debug=true")); }

    void directoryIsApplicationData()
    {
        QCOMPARE(AuditLog::directory(), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                                            + QStringLiteral("/vantora/audit"));
        // The line above would also hold for a directory in the user's own data. This one ties the
        // log to the data directory named by the environment. cleanPath() drops a trailing or
        // doubled slash that would spoil the prefix comparison.
        QVERIFY(AuditLog::directory().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"))));
    }

    // Follows two counters from the stored settings to the file. The stored start count of 4
    // becomes 5, because the provider counts the present start, and 3000 ms on the clock become a
    // usage time of 3 seconds.
    void countersAreLogged()
    {
        MireloTest::FakeClock clock;
        // Stored before the provider is created, since the provider takes the earlier count from
        // the settings and adds its own start to it.
        MireloTest::setProductValue(QStringLiteral("ApplicationStartCount"), 4);
        Provider provider;
        provider.addDataSource(new StartCountSource);
        provider.addDataSource(new UsageTimeSource);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        clock.advance(3000);

        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Audit log written: .*/20240305-140709.log\"$")));
        writeAuditLog(provider, submissionTime);

        const QByteArray content = readLog(QStringLiteral("20240305-140709.log"));
        // Checks the raw bytes, because the parsed comparison below cannot see line breaks or
        // indentation. The log is meant to be readable as text, with four spaces for each level.
        QVERIFY(content.contains("\n    \"startCount\": {\n        \"data\": {"));
        const QJsonObject log = QJsonDocument::fromJson(content).object();
        // Compares the whole object, so an additional source or an additional key within an entry
        // fails as well as a missing one.
        QCOMPARE(log, (QJsonObject{
                          {QStringLiteral("startCount"),
                           QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("value"), 5}}},
                                       {QStringLiteral("description"),
                                        QStringLiteral("How often the application has been started.")},
                                       {QStringLiteral("telemetryMode"), QStringLiteral("BasicUsageStatistics")}}},
                          {QStringLiteral("usageTime"),
                           QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("value"), 3}}},
                                       {QStringLiteral("description"),
                                        QStringLiteral("The total amount of time the application has been used.")},
                                       {QStringLiteral("telemetryMode"), QStringLiteral("BasicUsageStatistics")}}}}));
    }

    // Adds six sources of which a single entry remains. One is inactive, one needs a higher mode,
    // one returns a plain number, one has no description, and two share the name "list", where the
    // later one wins.
    void selectionMatchesTheReport()
    {
        Provider provider;
        provider.setTelemetryMode(Provider::DetailedSystemInformation);
        provider.addDataSource(new FixedSource(QStringLiteral("list"), Provider::BasicSystemInformation,
                                               QVariantList{QVariantMap{{QStringLiteral("a"), 1}}}));
        auto inactive = new FixedSource(QStringLiteral("inactive"), Provider::BasicSystemInformation, QVariantMap());
        provider.addDataSource(inactive);
        inactive->setActive(false);
        provider.addDataSource(
            new FixedSource(QStringLiteral("above"), Provider::DetailedUsageStatistics, QVariantMap()));
        // The number 7 is neither a map nor a list, so this source gets no entry although its mode
        // would allow one.
        provider.addDataSource(new FixedSource(QStringLiteral("wrong"), Provider::BasicSystemInformation, 7));
        provider.addDataSource(
            new FixedSource(QStringLiteral("undescribed"), Provider::BasicSystemInformation, QVariantMap(), QString()));
        // Has the name of the first source but an empty list and another text. Both the data and
        // the description are checked below, so an entry mixed from the two twins would be
        // noticed.
        auto twin = new FixedSource(QStringLiteral("list"), Provider::BasicSystemInformation, QVariantList());
        twin->text = QStringLiteral("The later twin.");
        provider.addDataSource(twin);

        QTest::ignoreMessage(QtWarningMsg, "Source \"undescribed\" has no description, ignoring!");
        writeAuditLog(provider, submissionTime);
        const QJsonObject log = readLogObject(QStringLiteral("20240305-140709.log"));
        QCOMPARE(log.keys(), QStringList{QStringLiteral("list")});
        const QJsonObject entry = log.value(QStringLiteral("list")).toObject();
        QCOMPARE(entry.value(QStringLiteral("data")), QJsonValue(QJsonArray()));
        QCOMPARE(entry.value(QStringLiteral("description")).toString(), QStringLiteral("The later twin."));
        // An inactive source is not even asked for its data; leaving out the answer afterwards
        // would not be enough.
        QCOMPARE(inactive->dataCalls, 0);
    }

    // A fresh provider has telemetry off. The entry is still written, as an object without
    // members, and the source is not asked for data.
    void noTelemetryWritesAnEmptyObject()
    {
        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, QVariantMap());
        provider.addDataSource(source);
        writeAuditLog(provider, submissionTime);
        QCOMPARE(readLog(QStringLiteral("20240305-140709.log")), QByteArray("{\n}\n"));
        QCOMPARE(source->dataCalls, 0);
    }

    void sameSecondKeepsBoth_data()
    {
        QTest::addColumn<int>("secondMSecs");
        QTest::addColumn<QString>("secondName");
        QTest::addRow("later in the second") << 500 << "20240305-140709-500.log";
        QTest::addRow("the very same time") << 0 << "20240305-140709-001.log";
    }

    // Writes two entries within one second and checks that neither replaces the other. The source
    // changes its value from 1 to 2 in between, so the content tells which file came from which
    // call.
    void sameSecondKeepsBoth()
    {
        QFETCH(int, secondMSecs);
        QFETCH(QString, secondName);
        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation,
                                      QVariantMap{{QStringLiteral("n"), 1}});
        provider.addDataSource(source);
        writeAuditLog(provider, submissionTime);
        source->value = QVariantMap{{QStringLiteral("n"), 2}};
        QCOMPARE(writeAuditLog(provider, submissionTime.addMSecs(secondMSecs)),
                 AuditLog::directory() + QLatin1Char('/') + secondName);

        QStringList names = QDir(AuditLog::directory()).entryList(QDir::Files);
        names.sort();
        // The sort puts '-' before '.', so the name with milliseconds comes first although it is
        // the later entry. Swapping the two restores the order of writing.
        std::swap(names[0], names[1]);
        QCOMPARE(names, (QStringList{QStringLiteral("20240305-140709.log"), secondName}));
        auto valueIn = [](const QString &name) {
            return readLogObject(name)
                .value(QStringLiteral("fixed"))
                .toObject()
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("n"))
                .toInt();
        };
        QCOMPARE(valueIn(names.at(0)), 1);
        QCOMPARE(valueIn(names.at(1)), 2);
        // The reader knows both names, each by its own time.
        QCOMPARE(AuditLog::timeOfFileName(names.at(0)), submissionTime);
        // For the row with the very same time, the second name carries one millisecond more than
        // the time passed in. The time read from it is therefore later than the first one and
        // leads back to the same name.
        const QDateTime second = AuditLog::timeOfFileName(names.at(1));
        QVERIFY(second > submissionTime);
        QCOMPARE(AuditLog::fileName(second), secondName);
    }

    // An invalid time stands for a name the log does not accept. Spelled-out zero milliseconds are
    // refused because that moment already has the short name, which keeps one name for each time.
    // A sequence has three digits, so "-1" is refused too.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("time");
        QTest::addRow("seconds") << "20240305-140709.log" << submissionTime;
        QTest::addRow("milliseconds") << "20240305-140709-250.log" << submissionTime.addMSecs(250);
        QTest::addRow("zero milliseconds spelled out") << "20240305-140709-000.log" << QDateTime();
        QTest::addRow("other suffix") << "20240305-140709.txt" << QDateTime();
        QTest::addRow("no time") << "notes.log" << QDateTime();
        QTest::addRow("bad sequence") << "20240305-140709-1.log" << QDateTime();
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QDateTime, time);
        QCOMPARE(AuditLog::timeOfFileName(name), time);
        // Accepted names have to survive the way back from time to name; a refused name has no
        // time to start from.
        if (time.isValid())
            QCOMPARE(AuditLog::fileName(time), name);
    }

    // The 4000 characters of the source exceed the limit of 1024 bytes, so writing fails after the
    // file could be opened. The call then returns a null string, warns, and leaves nothing in the
    // directory.
    void fullDiskLeavesNoBrokenEntry()
    {
        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.addDataSource(new FixedSource(QStringLiteral("big"), Provider::BasicSystemInformation,
                                               QVariantMap{{QStringLiteral("text"), QString(4000, QLatin1Char('x'))}}));
        QVERIFY(QDir().mkpath(AuditLog::directory()));
        const QString fileName = AuditLog::directory() + QStringLiteral("/20240305-140709.log");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Unable to write audit log file: \"%1\" \".+\"$")
                                                    .arg(QRegularExpression::escape(fileName))));
        {
            // The limit applies to the whole process, so it is kept to this block and lifted
            // before the directory is checked.
            FileSizeLimit full(1024);
            QCOMPARE(writeAuditLog(provider, submissionTime), QString());
        }
        // Hidden files are listed too, so that a leftover partial file with a leading dot would
        // also be found.
        QCOMPARE(QDir(AuditLog::directory()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Here opening the file fails already, which has a warning of its own, different from the one
    // for a failed write.
    void unwritableDirectoryWarns()
    {
        QVERIFY(MireloTest::blockAuditLogDirectory());
        Provider provider;
        const QString fileName = AuditLog::directory() + QStringLiteral("/20240305-140709.log");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Unable to open audit log file: \"%1\" \".+\"$")
                                                    .arg(QRegularExpression::escape(fileName))));
        writeAuditLog(provider, submissionTime);
        QVERIFY(!QFile::exists(fileName));
    }
};

MIRELO_TEST_MAIN(tst_AuditLog)
#include "tst_auditlog.moc"
