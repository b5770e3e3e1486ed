#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>

using namespace Vantora;
using MireloTest::FixedSource;

namespace {

const QDateTime submissionTime(QDate(2024, 3, 5), QTime(14, 7, 9));

QByteArray readLog(const QString &name)
{
    QFile file(ProviderPrivate::auditLogDirectory() + QLatin1Char('/') + name);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readLogObject(const QString &name)
{
    return QJsonDocument::fromJson(readLog(name)).object();
}

} // namespace

class tst_AuditLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo.debug=true"));
    }

    void directoryIsApplicationData()
    {
        QCOMPARE(ProviderPrivate::auditLogDirectory(),
                 QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/vantora/audit"));
        QVERIFY(ProviderPrivate::auditLogDirectory().startsWith(QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"))));
    }

    void countersAreLogged()
    {
        MireloTest::FakeClock clock;
        MireloTest::setProductValue(QStringLiteral("ApplicationStartCount"), 4);
        Provider provider;
        provider.addDataSource(new StartCountSource);
        provider.addDataSource(new UsageTimeSource);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        clock.advance(3000);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Audit log written: .*/20240305-140709.log\"$")));
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime);

        const QByteArray content = readLog(QStringLiteral("20240305-140709.log"));
        QVERIFY(content.contains("\n    \"startCount\": {\n        \"data\": {"));
        const QJsonObject log = QJsonDocument::fromJson(content).object();
        QCOMPARE(log, (QJsonObject{
            {QStringLiteral("startCount"), QJsonObject{
                {QStringLiteral("data"), QJsonObject{{QStringLiteral("value"), 5}}},
                {QStringLiteral("description"), QStringLiteral("How often the application has been started.")},
                {QStringLiteral("telemetryMode"), QStringLiteral("BasicUsageStatistics")}}},
            {QStringLiteral("usageTime"), QJsonObject{
                {QStringLiteral("data"), QJsonObject{{QStringLiteral("value"), 3}}},
                {QStringLiteral("description"), QStringLiteral("The total amount of time the application has been used.")},
                {QStringLiteral("telemetryMode"), QStringLiteral("BasicUsageStatistics")}}}}));
    }

    void selectionMatchesTheReport()
    {
        Provider provider;
        provider.setTelemetryMode(Provider::DetailedSystemInformation);
        provider.addDataSource(new FixedSource(QStringLiteral("list"), Provider::BasicSystemInformation,
                                               QVariantList{QVariantMap{{QStringLiteral("a"), 1}}}));
        auto inactive = new FixedSource(QStringLiteral("inactive"), Provider::BasicSystemInformation, QVariantMap());
        provider.addDataSource(inactive);
        inactive->setActive(false);
        provider.addDataSource(new FixedSource(QStringLiteral("above"), Provider::DetailedUsageStatistics, QVariantMap()));
        provider.addDataSource(new FixedSource(QStringLiteral("wrong"), Provider::BasicSystemInformation, 7));
        provider.addDataSource(new FixedSource(QStringLiteral("undescribed"), Provider::BasicSystemInformation, QVariantMap(), QString()));
        auto twin = new FixedSource(QStringLiteral("list"), Provider::BasicSystemInformation, QVariantList());
        twin->text = QStringLiteral("The later twin.");
        provider.addDataSource(twin);

        QTest::ignoreMessage(QtWarningMsg, "Source \"undescribed\" has no description, ignoring!");
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime);
        const QJsonObject log = readLogObject(QStringLiteral("20240305-140709.log"));
        QCOMPARE(log.keys(), QStringList{QStringLiteral("list")});
        const QJsonObject entry = log.value(QStringLiteral("list")).toObject();
        QCOMPARE(entry.value(QStringLiteral("data")), QJsonValue(QJsonArray()));
        QCOMPARE(entry.value(QStringLiteral("description")).toString(), QStringLiteral("The later twin."));
        QCOMPARE(inactive->dataCalls, 0);
    }

    void noTelemetryWritesAnEmptyObject()
    {
        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, QVariantMap());
        provider.addDataSource(source);
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime);
        QCOMPARE(readLog(QStringLiteral("20240305-140709.log")), QByteArray("{\n}\n"));
        QCOMPARE(source->dataCalls, 0);
    }

    void sameSecondReplacesTheFile()
    {
        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, QVariantMap{{QStringLiteral("n"), 1}});
        provider.addDataSource(source);
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime);
        source->value = QVariantMap{{QStringLiteral("n"), 2}};
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime.addMSecs(500));
        QCOMPARE(QDir(ProviderPrivate::auditLogDirectory()).entryList(QDir::Files), QStringList{QStringLiteral("20240305-140709.log")});
        QCOMPARE(readLogObject(QStringLiteral("20240305-140709.log")).value(QStringLiteral("fixed")).toObject()
                     .value(QStringLiteral("data")).toObject().value(QStringLiteral("n")).toInt(), 2);
    }

    void unwritableDirectoryWarns()
    {
        QVERIFY(MireloTest::blockAuditLogDirectory());
        Provider provider;
        const QString fileName = ProviderPrivate::auditLogDirectory() + QStringLiteral("/20240305-140709.log");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to open audit log file: \"%1\" \".+\"$")
                                                                   .arg(QRegularExpression::escape(fileName))));
        ProviderPrivate::get(&provider)->writeAuditLog(submissionTime);
        QVERIFY(!QFile::exists(fileName));
    }
};

MIRELO_TEST_MAIN(tst_AuditLog)
#include "tst_auditlog.moc"
