// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QMetaProperty>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

using namespace Vantora;
using MireloTest::FakeClock;

using namespace MireloTest;

namespace {
const QString productId = testProductId;
}

// Exercises a provider's settings against real stored values: defaults, access by property name,
// change signals, loading, merging and storing. Tests that check loading put values in the store
// first, because a provider reads them while it is constructed. Tests that check storing change
// the provider, let settle() finish the write, and then read the key back or construct a second
// provider. Where usage time or dates matter, a FakeClock is created before the provider, so that
// elapsed seconds are exact numbers.
class tst_ProviderSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each test function and again before each data row. The start
    // count of 1 in freshInstallation() depends on this, since a count left by an earlier test
    // would be raised instead.
    void init() { MireloTest::startFresh(); }

    // With nothing stored, the getters must give the built-in defaults at once, before the event
    // loop has run. The start count in the store is polled instead, because it only arrives there
    // later.
    void freshInstallation()
    {
        Provider provider;
        QCOMPARE(provider.productIdentifier(), productId);
        QCOMPARE(provider.telemetryMode(), Provider::NoTelemetry);
        QCOMPARE(provider.surveyInterval(), -1);
        QVERIFY(provider.isEnabled());
        // Of the numeric settings compared here this is the only one whose default is not -1. The
        // data tables below use 60 and 10 for it, so that the write is a real change.
        QCOMPARE(provider.encouragementDelay(), 300);
        QCOMPARE(provider.submissionInterval(), -1);
        QCOMPARE(provider.applicationStartsUntilEncouragement(), -1);
        QCOMPARE(provider.applicationUsageTimeUntilEncouragement(), -1);
        QCOMPARE(provider.encouragementInterval(), -1);
        QVERIFY(!provider.feedbackServer().isValid());
        // The start is written on the first event-loop pass.
        QTRY_COMPARE(productValue(QStringLiteral("ApplicationStartCount")).toInt(), 1);
    }

    // Each value must differ from the default seen in freshInstallation(), because
    // propertiesByName() expects the first write to emit exactly one signal. "enabled" is
    // therefore written as false: writing true would change nothing and the count would stay 0.
    void propertiesByName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("notifier");
        QTest::addRow("enabled") << QByteArray("enabled") << QVariant(false) << QByteArray("enabledChanged");
        QTest::addRow("surveyInterval") << QByteArray("surveyInterval") << QVariant(30)
                                        << QByteArray("surveyIntervalChanged");
        // fromValue() keeps the enumeration type in the variant instead of reducing it to an int,
        // so the row passes a typed mode through setProperty().
        QTest::addRow("telemetryMode") << QByteArray("telemetryMode")
                                       << QVariant::fromValue(Provider::BasicUsageStatistics)
                                       << QByteArray("telemetryModeChanged");
        // The remaining rows share this notifier. A binding on one of these properties is
        // therefore also woken when another of them changes.
        const QByteArray settings("providerSettingsChanged");
        QTest::addRow("productIdentifier")
            << QByteArray("productIdentifier") << QVariant(QStringLiteral("org.example.other")) << settings;
        QTest::addRow("feedbackServer") << QByteArray("feedbackServer")
                                        << QVariant(QUrl(QStringLiteral("https://feedback.example.org/"))) << settings;
        QTest::addRow("submissionInterval") << QByteArray("submissionInterval") << QVariant(7) << settings;
        QTest::addRow("applicationStartsUntilEncouragement")
            << QByteArray("applicationStartsUntilEncouragement") << QVariant(5) << settings;
        QTest::addRow("applicationUsageTimeUntilEncouragement")
            << QByteArray("applicationUsageTimeUntilEncouragement") << QVariant(3600) << settings;
        QTest::addRow("encouragementDelay") << QByteArray("encouragementDelay") << QVariant(60) << settings;
        QTest::addRow("encouragementInterval") << QByteArray("encouragementInterval") << QVariant(30) << settings;
    }

    // QML bindings and the widgets reach the properties by name: a write through the
    // meta-object takes effect and tells the binding through the property's own signal.
    void propertiesByName()
    {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, notifier);
        Provider provider;
        // indexOfProperty() gives -1 for an unknown name and property(-1) is an invalid
        // QMetaProperty, so a renamed property stops at the next check and not in the spy.
        const QMetaProperty property = provider.metaObject()->property(provider.metaObject()->indexOfProperty(name));
        QVERIFY(property.isValid());
        QCOMPARE(property.notifySignal().name(), notifier);
        // The spy takes the signal from the property declaration itself, which is the one a QML
        // binding connects to. A setter that emits some other signal would leave the count at 0.
        QSignalSpy notified(&provider, property.notifySignal());
        // The return value matters: for a name that is not a declared property, setProperty()
        // creates a dynamic property and returns false, and reading it back would still give the
        // value.
        QVERIFY(provider.setProperty(name, value));
        QCOMPARE(provider.property(name), value);
        QCOMPARE(notified.count(), 1);
        // The same value again changes nothing and tells nobody.
        QVERIFY(provider.setProperty(name, value));
        QCOMPARE(notified.count(), 1);
    }

    // The list of sources can be read by name and follows the registrations, but not written.
    void describeDataSourcesByName()
    {
        Provider provider;
        QSignalSpy notified(&provider, &Provider::dataSourcesChanged);
        // setProperty() returns false for a declared property without a write function, so the
        // text is refused and the list stays as it was.
        QVERIFY(!provider.setProperty("describeDataSources", QStringLiteral("anything")));
        provider.addDataSource(new FixedSource(QStringLiteral("usage"), Provider::BasicUsageStatistics, valueMap(1)));
        QCOMPARE(notified.count(), 1);
        // The line is made of the mode's key, a colon and the source's description, and it ends in
        // a newline. The source "usage" with BasicUsageStatistics gives "BasicUsageStatistics:
        // Fixed usage".
        QCOMPARE(provider.property("describeDataSources").toString(),
                 QStringLiteral("BasicUsageStatistics: Fixed usage\n"));
    }

    // The widgets preview a report, and the tests select surveys, through the private slots
    // by name; queued connections and QML pass the types by their registered names.
    void privateSlotsAndTypesByName()
    {
        Provider provider;
        provider.addDataSource(
            new FixedSource(QStringLiteral("system"), Provider::BasicSystemInformation, valueMap(42)));
        QByteArray report;
        // Q_ARG hands on the type name as it is written, so it is spelled with its namespace even
        // though the using directive would allow the short form. The return value is available at
        // once because provider and caller share a thread, which makes this a direct call.
        QVERIFY(QMetaObject::invokeMethod(&provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                                          Q_ARG(Vantora::Provider::TelemetryMode, Provider::BasicSystemInformation)));
        QCOMPARE(report, ProviderPrivate::get(&provider)->jsonData(Provider::BasicSystemInformation));
        // Two empty reports would also be equal in the comparison above. Looking for the quoted
        // source name shows that the report has the source in it.
        QVERIFY(report.contains("\"system\""));
        // Starts as true so that the false checked below must come from the slot, which refuses a
        // default-constructed SurveyInfo.
        bool selected = true;
        QVERIFY(QMetaObject::invokeMethod(&provider, "selectSurvey", Q_RETURN_ARG(bool, selected),
                                          Q_ARG(Vantora::SurveyInfo, SurveyInfo())));
        QVERIFY(!selected);

        // fromName() finds only types that are registered under exactly this text, so a changed
        // namespace or a dropped registration shows up here. The type name is passed as the
        // failure message to tell the two apart.
        for (const char *type : {"Vantora::Provider::TelemetryMode", "Vantora::SurveyInfo"})
            QVERIFY2(QMetaType::fromName(type).isValid(), type);
        QCOMPARE(provider.metaObject()->className(), "Vantora::Provider");
        // The key text is also what is written to the store and shown in the source list, so
        // renaming an enumerator would make modes stored earlier unreadable.
        QCOMPARE(QMetaEnum::fromType<Provider::TelemetryMode>().valueToKey(Provider::DetailedSystemInformation),
                 "DetailedSystemInformation");
    }

    // The default is the domain's parts in reverse order followed by the application name: "a.b.c"
    // and "app" give "c.b.a.app". An empty domain adds no leading dot, while an empty part inside
    // it stays, so "a..b" gives "b..a.app".
    void defaultProductIdentifier_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("expected");
        QTest::addRow("reversed domain") << "a.b.c"
                                         << "app"
                                         << "c.b.a.app";
        QTest::addRow("no domain") << ""
                                   << "app"
                                   << "app";
        QTest::addRow("empty parts kept") << "a..b"
                                          << "app"
                                          << "b..a.app";
    }

    void defaultProductIdentifier()
    {
        QFETCH(QString, domain);
        QFETCH(QString, application);
        QFETCH(QString, expected);
        // Both names are set before the provider is constructed, because the identifier is
        // expected to be right without any further call.
        QCoreApplication::setOrganizationDomain(domain);
        QCoreApplication::setApplicationName(application);
        Provider provider;
        QCOMPARE(provider.productIdentifier(), expected);
    }

    // The organization name wins when both are set, the domain stands in when the name is empty,
    // and a fixed text is used when both are empty. Another order of preference would move
    // existing users' settings to a different file.
    void productSettingsOrganization_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("organization");
        QTest::addRow("name") << "Example Inc"
                              << "example.org"
                              << "Example Inc";
        QTest::addRow("domain without name") << ""
                                             << "example.org"
                                             << "example.org";
        QTest::addRow("neither") << ""
                                 << ""
                                 << "Unknown Organization";
    }

    void productSettingsOrganization()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(QString, organization);
        QCoreApplication::setOrganizationName(name);
        QCoreApplication::setOrganizationDomain(domain);
        Provider provider;
        // The default identifier depends on the domain, which differs between rows. Setting it
        // explicitly keeps the settings name below the same for all three.
        provider.setProductIdentifier(QStringLiteral("c.b.a.app"));
        MireloTest::settle(&provider);
        // The start count is written from the event loop, so one pass is run here and the second
        // settle() covers the write that this pass may have begun.
        QCoreApplication::processEvents();
        MireloTest::settle(&provider);
        // Opens the store through plain QSettings with the expected names, so the location is
        // checked independently of the helpers that the other tests use.
        QSettings settings(organization, QStringLiteral("Mirelo.c.b.a.app"));
        QCOMPARE(settings.value(QStringLiteral("Mirelo/ApplicationStartCount")).toInt(), 1);
        // QSettings can answer a read from fallback locations, so the existence of the product's
        // own file is checked as well.
        QVERIFY(QFile::exists(settings.fileName()));
    }

    void telemetryModeIsStoredByKey()
    {
        Provider provider;
        QSignalSpy changed(&provider, &Provider::telemetryModeChanged);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        // Repeats the same mode on purpose: the setter must compare before it emits, so the count
        // stays at 1.
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        QCOMPARE(changed.count(), 1);
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("StatisticsCollectionMode")).toString(),
                 QStringLiteral("BasicUsageStatistics"));

        // The value 5 has no key, so empty text is stored for it. It still differs from the
        // previous mode, which is why the signal count goes from 1 to 2.
        provider.setTelemetryMode(Provider::TelemetryMode(5));
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("StatisticsCollectionMode")).toString(), QString());
        QCOMPARE(changed.count(), 2);

        provider.setTelemetryMode(Provider::DetailedSystemInformation);
        // Another provider in this process reads the store once the first has written it.
        MireloTest::settle(&provider);
        Provider reloaded;
        QCOMPARE(reloaded.telemetryMode(), Provider::DetailedSystemInformation);
    }

    void surveyIntervalIsStored()
    {
        Provider provider;
        QSignalSpy changed(&provider, &Provider::surveyIntervalChanged);
        provider.setSurveyInterval(90);
        provider.setSurveyInterval(90);
        QCOMPARE(changed.count(), 1);
        // The write is deferred, so without this wait both the direct read and the second provider
        // could still see the old store.
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("SurveyInterval")).toInt(), 90);
        Provider reloaded;
        QCOMPARE(reloaded.surveyInterval(), 90);
    }

    // Application configuration is kept in memory only and shares one notify signal.
    void configurationSetters_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addRow("feedbackServer") << QByteArray("feedbackServer")
                                        << QVariant(QUrl(QStringLiteral("https://feedback.example.org/")));
        QTest::addRow("submissionInterval") << QByteArray("submissionInterval") << QVariant(7);
        QTest::addRow("applicationStartsUntilEncouragement")
            << QByteArray("applicationStartsUntilEncouragement") << QVariant(5);
        QTest::addRow("applicationUsageTimeUntilEncouragement")
            << QByteArray("applicationUsageTimeUntilEncouragement") << QVariant(3600);
        QTest::addRow("encouragementDelay") << QByteArray("encouragementDelay") << QVariant(10);
        QTest::addRow("encouragementInterval") << QByteArray("encouragementInterval") << QVariant(30);
        QTest::addRow("productIdentifier") << QByteArray("productIdentifier") << QVariant(QStringLiteral("other.app"));
    }

    // Each value is written twice and must be announced once. This checks the comparison in the
    // setter, as well as the round trip through the property.
    void configurationSetters()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        Provider provider;
        QSignalSpy changed(&provider, &Provider::providerSettingsChanged);
        QVERIFY(provider.setProperty(property.constData(), value));
        QVERIFY(provider.setProperty(property.constData(), value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.property(property.constData()), value);

        // For the other rows a second provider must not see the value. With submissionInterval,
        // for instance, the first provider holds 7 while the new one starts again from -1.
        if (property != "productIdentifier") {
            Provider reloaded;
            QVERIFY(reloaded.property(property.constData()) != value);
        }
    }

    // The delay goes from 300 to 0 when -5 is passed, which is one change. Setting 0 afterwards is
    // no change, so the setter must compare with the limited value and not with the raw argument.
    void negativeEncouragementDelayIsStoredAsZero()
    {
        Provider provider;
        QSignalSpy changed(&provider, &Provider::providerSettingsChanged);
        provider.setEncouragementDelay(-5);
        QCOMPARE(provider.encouragementDelay(), 0);
        QCOMPARE(changed.count(), 1);
        provider.setEncouragementDelay(0);
        QCOMPARE(changed.count(), 1);
    }

    void enabledIsGlobalAndReadAfresh()
    {
        Provider provider;
        QSignalSpy changed(&provider, &Provider::enabledChanged);
        // Enabled is already the default, so this must not emit. Only the change to false that
        // follows counts.
        provider.setEnabled(true);
        QCOMPARE(changed.count(), 0);
        provider.setEnabled(false);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!provider.isEnabled());
        MireloTest::settle(&provider);
        QCOMPARE(globalValue(QStringLiteral("Enabled")).toBool(), false);

        // Changes the store behind the provider's back. isEnabled() must answer true without
        // load() being called, so the flag may not be cached in the provider.
        setGlobalValue(QStringLiteral("Enabled"), true);
        QVERIFY(provider.isEnabled());
    }

    void restoreDefaults()
    {
        Provider provider;
        provider.setTelemetryMode(Provider::DetailedUsageStatistics);
        provider.setSurveyInterval(0);
        // The spies are created after the two setters, so the counts cover restoreDefaults()
        // alone.
        QSignalSpy modeChanged(&provider, &Provider::telemetryModeChanged);
        QSignalSpy intervalChanged(&provider, &Provider::surveyIntervalChanged);
        provider.restoreDefaults();
        QCOMPARE(provider.telemetryMode(), Provider::NoTelemetry);
        QCOMPARE(provider.surveyInterval(), -1);
        QCOMPARE(modeChanged.count(), 1);
        QCOMPARE(intervalChanged.count(), 1);
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("StatisticsCollectionMode")).toString(), QStringLiteral("NoTelemetry"));
        // The defaults are written out and the keys are not simply removed: a missing key would
        // read as 0 here and as empty text for the mode above.
        QCOMPARE(productValue(QStringLiteral("SurveyInterval")).toInt(), -1);
    }

    void startCounting()
    {
        // Gives the second product a history of 4 starts, to tell a count that continues from one
        // that begins anew.
        setProductValue(QStringLiteral("ApplicationStartCount"), 4, QStringLiteral("other.app"));
        Provider provider;
        QCOMPARE(ProviderPrivate::get(&provider)->startCount(), 1);
        QSignalSpy changed(&provider, &Provider::providerSettingsChanged);

        // Setting the identifier that is already in use must neither emit nor count the start a
        // second time, so the stored count is still 1.
        provider.setProductIdentifier(productId);
        QCOMPARE(changed.count(), 0);
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("ApplicationStartCount")).toInt(), 1);

        // The default product keeps the start it counted, the application's own counts one.
        provider.setProductIdentifier(QStringLiteral("other.app"));
        QCOMPARE(changed.count(), 1);
        // The 4 stored starts plus the current one make 5. The start is counted once for the new
        // product, and the default product's count is not carried over.
        QCOMPARE(ProviderPrivate::get(&provider)->startCount(), 5);
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("ApplicationStartCount"), QStringLiteral("other.app")).toInt(), 5);
        QCOMPARE(productValue(QStringLiteral("ApplicationStartCount")).toInt(), 1);
    }

    // Values written by hand or by another version read as the defaults.
    void loadToleratesBadValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::addRow("mode key") << "StatisticsCollectionMode" << QVariant(QStringLiteral("BasicUsageStatistics"))
                                  << QByteArray("telemetryMode") << QVariant(int(Provider::BasicUsageStatistics));
        QTest::addRow("mode unknown text") << "StatisticsCollectionMode" << QVariant(QStringLiteral("Everything"))
                                           << QByteArray("telemetryMode") << QVariant(0);
        QTest::addRow("mode empty text") << "StatisticsCollectionMode" << QVariant(QString())
                                         << QByteArray("telemetryMode") << QVariant(0);
        // The mode is stored as key text, so a bare number is not accepted, whatever mode might
        // have that value.
        QTest::addRow("mode number") << "StatisticsCollectionMode" << QVariant(64) << QByteArray("telemetryMode")
                                     << QVariant(0);
        // QMetaEnum::keyToValue() can accept a key qualified with its scope, so this row pins down
        // that the loader takes the bare key only.
        QTest::addRow("mode scoped name")
            << "StatisticsCollectionMode" << QVariant(QStringLiteral("Vantora::Provider::BasicUsageStatistics"))
            << QByteArray("telemetryMode") << QVariant(0);
        QTest::addRow("mode lower case") << "StatisticsCollectionMode"
                                         << QVariant(QStringLiteral("basicusagestatistics"))
                                         << QByteArray("telemetryMode") << QVariant(0);
        // A plain toInt() would turn this text into 0, which is a valid interval. The loader must
        // notice the failed conversion and use -1.
        QTest::addRow("survey interval text")
            << "SurveyInterval" << QVariant(QStringLiteral("often")) << QByteArray("surveyInterval") << QVariant(-1);
        // An INI file holds numbers as text, so text that does convert must be accepted.
        QTest::addRow("survey interval number text")
            << "SurveyInterval" << QVariant(QStringLiteral("30")) << QByteArray("surveyInterval") << QVariant(30);
        QTest::addRow("negative usage time")
            << "ApplicationTime" << QVariant(-5) << QByteArray("usageTime") << QVariant(0);
        QTest::addRow("usage time text") << "ApplicationTime" << QVariant(QStringLiteral("long"))
                                         << QByteArray("usageTime") << QVariant(0);
        // A negative count is taken as 0 and the current start is then added, which gives 1.
        QTest::addRow("negative start count")
            << "ApplicationStartCount" << QVariant(-3) << QByteArray("startCount") << QVariant(1);
        // Adding the current start would overflow an int here, so the count must stay at the
        // maximum.
        QTest::addRow("start count at the int limit")
            << "ApplicationStartCount" << QVariant(std::numeric_limits<int>::max()) << QByteArray("startCount")
            << QVariant(std::numeric_limits<int>::max());
        QTest::addRow("start count list")
            << "ApplicationStartCount" << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")})
            << QByteArray("startCount") << QVariant(1);
        // A single text becomes a list with one entry, so a lone stored survey is kept.
        QTest::addRow("completed surveys text")
            << "CompletedSurveys" << QVariant(QStringLiteral("{a}")) << QByteArray("completedSurveys")
            << QVariant(QStringList{QStringLiteral("{a}")});
        QTest::addRow("last submission not a date") << "LastSubmission" << QVariant(QStringLiteral("yesterday"))
                                                    << QByteArray("lastSubmitTime") << QVariant(QDateTime());
        QTest::addRow("last submission number")
            << "LastSubmission" << QVariant(12) << QByteArray("lastSubmitTime") << QVariant(QDateTime());
    }

    void loadToleratesBadValues()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, field);
        QFETCH(QVariant, expected);
        // Must come before the constructor, which loads the stored values.
        setProductValue(key, stored);
        Provider provider;
        QCOMPARE(privateField(&provider, field), expected);
    }

    // A last time that lies ahead would hold back whatever waits for an interval to pass since
    // then. Times one day ahead are therefore read as the current time, while the one two days
    // back is kept unchanged.
    void timesInTheFutureReadAsNow()
    {
        FakeClock clock;
        const QDateTime tomorrow = clock.now().addDays(1);
        const QDateTime past = clock.now().addDays(-2);
        setProductValue(QStringLiteral("LastSubmission"), tomorrow);
        setProductValue(QStringLiteral("LastSurvey"), tomorrow);
        setProductValue(QStringLiteral("LastEncouragement"), past);
        Provider provider;
        auto d = ProviderPrivate::get(&provider);
        // Exact equality works because the fake clock has not been advanced between loading and
        // this check.
        QCOMPARE(d->lastSubmitTime, clock.now());
        QCOMPARE(d->surveys.lastSurveyTime(), clock.now());
        QCOMPARE(d->encouragement->lastTime(), past);
    }

    void settingsFileUnreadable()
    {
        // A directory where the settings file should be cannot be read or written.
        const QString path = Settings::product(productId)->fileName();
        QVERIFY(QDir().mkpath(path));
        Provider provider;
        // Gives the provider a change to write, while the two checks below show that it goes on
        // with the defaults and its own start count in memory.
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        QCOMPARE(provider.surveyInterval(), -1);
        QCOMPARE(ProviderPrivate::get(&provider)->startCount(), 1);
        // The spy is connected before the event loop runs, so the first synced signal cannot be
        // missed.
        QSignalSpy synced(ProviderPrivate::get(&provider)->productSettings.get(), &SettingsFile::synced);
        // Has to be registered before the warning appears. Qt Test also fails the test if the
        // announced message never arrives, so this checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not write the settings file ")));
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(0).at(0).toBool(), false);
        QVERIFY(QDir(path).removeRecursively());
    }

    void settingsFileGarbage()
    {
        const QString path = Settings::product(productId)->fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QFile::WriteOnly));
        // Breaks the INI form in several ways: control bytes, a section header that is not closed,
        // a truncated variant, an invalid date and a line without a key. The doubled backslashes
        // write a backslash and a zero as text. A real null byte would end the string for write()
        // and cut off the rest.
        file.write("\x01\x02[Mirelo\nSurveyInterval=@Variant(\\0\\0\\0\nLastSubmission=@DateTime(garbage)\n=\n[[[\n");
        file.close();
        Provider provider;
        QCOMPARE(provider.surveyInterval(), -1);
        QVERIFY(!ProviderPrivate::get(&provider)->lastSubmitTime.isValid());
    }

    // The global "LastSurvey" and "LastEncouragement" replace the product's own when later or equal.
    void globalTimesMerged_data()
    {
        QTest::addColumn<int>("productDaysAgo");
        QTest::addColumn<int>("globalDaysAgo");
        QTest::addColumn<int>("expectedDaysAgo");
        // A negative number of days means that no time is stored. As an expected value it means
        // that the loaded time is invalid.
        const int none = -1;
        QTest::addRow("global later") << 10 << 2 << 2;
        QTest::addRow("global earlier") << 2 << 10 << 2;
        QTest::addRow("equal") << 5 << 5 << 5;
        QTest::addRow("only global") << none << 3 << 3;
        QTest::addRow("only product") << 3 << none << 3;
        QTest::addRow("neither") << none << none << none;
    }

    void globalTimesMerged()
    {
        QFETCH(int, productDaysAgo);
        QFETCH(int, globalDaysAgo);
        QFETCH(int, expectedDaysAgo);
        FakeClock clock;
        // Turns days into a time on the fake clock. For "global later" the product has now minus
        // 10 days and the global store now minus 2, so the result must be now minus 2.
        auto daysAgo = [&](int days) { return days < 0 ? QDateTime() : clock.now().addDays(-days); };
        // Both keys get the same times, so one row checks the survey and the encouragement
        // together. Where a row has none, the key is left out instead of being stored with an
        // invalid date.
        for (const QString &key : {QStringLiteral("LastSurvey"), QStringLiteral("LastEncouragement")}) {
            if (productDaysAgo >= 0)
                setProductValue(key, daysAgo(productDaysAgo));
            if (globalDaysAgo >= 0)
                setGlobalValue(key, daysAgo(globalDaysAgo));
        }
        Provider provider;
        auto d = ProviderPrivate::get(&provider);
        QCOMPARE(d->surveys.lastSurveyTime(), daysAgo(expectedDaysAgo));
        QCOMPARE(d->encouragement->lastTime(), daysAgo(expectedDaysAgo));
    }

    void loadSlotDoesNotReschedule()
    {
        Provider provider;
        provider.setFeedbackServer(QUrl(QStringLiteral("http://127.0.0.1:1/")));
        provider.setSubmissionInterval(7);
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        auto d = ProviderPrivate::get(&provider);
        // Server, interval and mode are all set by now, so a submission is scheduled. This makes
        // sure that stopping the timer below has an effect.
        QVERIFY(d->submissionTimer->isActive());
        d->submissionTimer->stop();
        setProductValue(QStringLiteral("SurveyInterval"), 14);
        provider.load();
        // Shows that load() really read the store again. Otherwise the stopped timer checked next
        // would prove nothing.
        QCOMPARE(provider.surveyInterval(), 14);
        QVERIFY(!d->submissionTimer->isActive());
    }

    void usageTimeIsMergedOnStore()
    {
        FakeClock clock;
        setProductValue(QStringLiteral("ApplicationTime"), 100);
        Provider provider;
        // The clock advances in milliseconds and usage is counted in whole seconds: 90900 adds 90
        // to the stored 100, which gives 190.
        clock.advance(90900);
        provider.store();
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("ApplicationTime")).toInt(), 190);
        clock.advance(10000);
        provider.store();
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("ApplicationTime")).toInt(), 200);

        // Another process of the same product stored a larger total meanwhile.
        setProductValue(QStringLiteral("ApplicationTime"), 500);
        clock.advance(3500);
        provider.store();
        MireloTest::settle(&provider);
        // The total is the 500 found in the store plus the 3 whole seconds since the last store,
        // not the provider's own 200 plus 3. The 900 ms left over from the first store are not
        // carried along, or the sum would be 504.
        QCOMPARE(productValue(QStringLiteral("ApplicationTime")).toInt(), 503);
        QCOMPARE(ProviderPrivate::get(&provider)->currentApplicationTime(), 503);
        // Counting restarted at the last store, so 1999 ms add one second. Had the 500 ms left
        // over there been kept, 2499 ms would add two and give 505.
        clock.advance(1999);
        QCOMPARE(ProviderPrivate::get(&provider)->currentApplicationTime(), 504);
    }

    void usageTimeStopsAtTheIntLimit()
    {
        FakeClock clock;
        setProductValue(QStringLiteral("ApplicationTime"), std::numeric_limits<int>::max() - 10);
        Provider provider;
        // Sixty seconds on top of a total 10 below the maximum would pass the int range by 50, so
        // both the current and the stored total must stop at the limit.
        clock.advance(60000);
        QCOMPARE(ProviderPrivate::get(&provider)->currentApplicationTime(), std::numeric_limits<int>::max());
        provider.store();
        MireloTest::settle(&provider);
        QCOMPARE(productValue(QStringLiteral("ApplicationTime")).toInt(), std::numeric_limits<int>::max());
    }

    void usageTimeKeepsCountingAcrossProductChange()
    {
        FakeClock clock;
        setProductValue(QStringLiteral("ApplicationTime"), 40, QStringLiteral("other.app"));
        Provider provider;
        clock.advance(5000);
        provider.setProductIdentifier(QStringLiteral("other.app"));
        // The 40 seconds stored for the new product plus the 5 that this provider has already run
        // make 45. Changing the product must not restart the running count.
        QCOMPARE(ProviderPrivate::get(&provider)->currentApplicationTime(), 45);
    }

    void storeRunsOnQuitOnly()
    {
        FakeClock clock;
        {
            Provider provider;
            clock.advance(7000);
        }
        // Destroying a provider does not store its usage time. isValid() is used because toInt()
        // could not tell a missing key from a stored 0.
        QVERIFY(!productValue(QStringLiteral("ApplicationTime")).isValid());

        Provider provider;
        auto source =
            new MireloTest::FixedSource(QStringLiteral("fixed"), Provider::BasicUsageStatistics, QVariantMap());
        provider.addDataSource(source);
        source->setActive(false);
        clock.advance(12000);
        // The quit is queued for the first pass of the loop, since calling quit() before exec()
        // has no effect.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // Must be in the store as soon as exec() returns, as no store() or settle() call is made
        // here. The 12 seconds belong to the second provider alone; the first one's 7 were never
        // stored.
        QCOMPARE(productValue(QStringLiteral("ApplicationTime")).toInt(), 12);
        auto settings = Settings::product(productId);
        // The source's own settings are stored on quit too, in a group below the product that is
        // named after the source's identifier.
        QCOMPARE(settings->value(QStringLiteral("Source-fixed/dataSourceCommonSettings/activeState")).toBool(), false);
    }

private:
    // Maps the names in the "field" column to private members, which have no common way to be read
    // by name. A new row with another field needs a branch here.
    static QVariant privateField(Provider *provider, const QByteArray &field)
    {
        auto d = ProviderPrivate::get(provider);

        // Returned as an int because the table gives the expected mode as an int.
        if (field == "telemetryMode")
            return int(d->telemetryMode);
        if (field == "surveyInterval")
            return d->surveyInterval;
        if (field == "usageTime")
            return d->usageTime;
        if (field == "startCount")
            return d->startCount();
        if (field == "completedSurveys")
            return d->surveys.completedSurveys();
        if (field == "lastSubmitTime")
            return d->lastSubmitTime;
        // An unknown name gives an invalid variant, which equals none of the expected values, so a
        // misspelled row fails.
        return QVariant();
    }
};

MIRELO_TEST_MAIN(tst_ProviderSettings)
#include "tst_providersettings.moc"
