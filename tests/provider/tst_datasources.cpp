// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace Vantora;
using MireloTest::FixedSource;
using MireloTest::valueMap;

namespace {

// Fetches the report for one mode and hands it back parsed. Each failure returns an object with a
// marker key instead of an empty one, because an empty object is the expected result in several
// tests and would let a broken call or unreadable JSON pass as "nothing reported".
QJsonObject report(Provider *provider, Provider::TelemetryMode mode)
{
    QByteArray json;
    // The report is a private slot: reach it by name, as the widgets do.
    if (!QMetaObject::invokeMethod(provider, "jsonData", Q_RETURN_ARG(QByteArray, json),
                                   Q_ARG(Vantora::Provider::TelemetryMode, mode)))
        return QJsonObject{{QStringLiteral("invokeMethod"), QStringLiteral("failed")}};
    QJsonParseError error;
    // An empty byte array is a parse error too, so a provider with nothing to report must still
    // produce "{}" for the tests that compare with an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QJsonObject{{QStringLiteral("parse"), QStringLiteral("failed")}};
    return document.object();
}

} // namespace

// Each test builds its own Provider, registers sources and looks at the assembled report. A
// registered source belongs to the provider, so the raw pointers kept here serve only to change or
// inspect a source while its provider is alive.
class tst_DataSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so the active flags and
    // counters that one test stores do not reach the next.
    void init() { MireloTest::startFresh(); }

    void sourceDefaults()
    {
        // NoTelemetry given to the constructor is expected back as DetailedUsageStatistics, so a
        // source without a chosen mode asks for the widest consent. The source stays on the stack
        // and must not be registered, as a provider would delete it.
        FixedSource source(QStringLiteral("fixed"), Provider::NoTelemetry, QVariant());
        QCOMPARE(source.telemetryMode(), Provider::DetailedUsageStatistics);
        source.setTelemetryMode(Provider::BasicSystemInformation);
        QCOMPARE(source.telemetryMode(), Provider::BasicSystemInformation);
        QVERIFY(source.isActive());

        // Overrides just the two functions needed to create an instance, so name and mode below
        // are the defaults of the base class.
        struct Unnamed : AbstractDataSource
        {
            QString description() const override { return QStringLiteral("d"); }
            QVariant data() override { return QVariant(); }
        } unnamed;
        QCOMPARE(unnamed.name(), QString());
        QCOMPARE(unnamed.telemetryMode(), Provider::DetailedUsageStatistics);
    }

    // The value is valid and the source active, so only the report mode can keep it out. The call
    // count shows that data() is not even asked, rather than asked and its result dropped.
    void noTelemetryReportsNothing()
    {
        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(1));
        provider.addDataSource(source);
        QCOMPARE(report(&provider, Provider::NoTelemetry), QJsonObject());
        QCOMPARE(source->dataCalls, 0);
    }

    // Modes travel as int columns and are cast back in the test. A source is reported when its
    // mode is at or below the report's: DetailedSystemInformation appears in a
    // DetailedUsageStatistics report but not in a BasicUsageStatistics one.
    void selectionByMode_data()
    {
        QTest::addColumn<int>("sourceMode");
        QTest::addColumn<int>("reportMode");
        QTest::addColumn<bool>("reported");
        QTest::addRow("equal") << int(Provider::DetailedSystemInformation) << int(Provider::DetailedSystemInformation)
                               << true;
        QTest::addRow("higher report") << int(Provider::DetailedSystemInformation)
                                       << int(Provider::DetailedUsageStatistics) << true;
        QTest::addRow("lower report") << int(Provider::DetailedSystemInformation) << int(Provider::BasicUsageStatistics)
                                      << false;
        QTest::addRow("basic at basic") << int(Provider::BasicSystemInformation)
                                        << int(Provider::BasicSystemInformation) << true;
        // A source created with NoTelemetry counts as DetailedUsageStatistics, so it appears at
        // the highest mode and is absent one step below. Taken literally, its mode would be under
        // every report mode and it would be in each of them.
        QTest::addRow("no-telemetry source at highest")
            << int(Provider::NoTelemetry) << int(Provider::DetailedUsageStatistics) << true;
        QTest::addRow("no-telemetry source below highest")
            << int(Provider::NoTelemetry) << int(Provider::DetailedSystemInformation) << false;
    }

    void selectionByMode()
    {
        QFETCH(int, sourceMode);
        QFETCH(int, reportMode);
        QFETCH(bool, reported);
        Provider provider;
        provider.addDataSource(
            new FixedSource(QStringLiteral("fixed"), Provider::TelemetryMode(sourceMode), valueMap(3)));
        const QJsonObject json = report(&provider, Provider::TelemetryMode(reportMode));
        QCOMPARE(json.contains(QStringLiteral("fixed")), reported);
        // Read only when the key is expected: a missing key would convert to 0 and fail the
        // comparison for the rows that want no entry.
        if (reported)
            QCOMPARE(json.value(QStringLiteral("fixed")).toObject().value(QStringLiteral("value")).toInt(), 3);
    }

    void inactiveSourceIsNeverReported()
    {
        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(1));
        provider.addDataSource(source);
        source->setActive(false);
        // The highest mode is requested so that the mode cannot be the reason for the empty
        // report; the active flag alone excludes the source.
        QCOMPARE(report(&provider, Provider::DetailedUsageStatistics), QJsonObject());
        QCOMPARE(source->dataCalls, 0);
    }

    // A map becomes a JSON object and a list of maps becomes an array. Any other value tried here,
    // the number 42 or an invalid variant, costs that source its entry and a warning, while the
    // remaining sources are still reported.
    void valueShapes()
    {
        Provider provider;
        const QVariantList list{QVariantMap{{QStringLiteral("width"), 800}},
                                QVariantMap{{QStringLiteral("width"), 1024}}};
        provider.addDataSource(new FixedSource(QStringLiteral("list"), Provider::BasicSystemInformation, list));
        provider.addDataSource(
            new FixedSource(QStringLiteral("empty"), Provider::BasicSystemInformation, QVariantMap()));
        auto wrong = new FixedSource(QStringLiteral("wrong"), Provider::BasicSystemInformation, 42);
        provider.addDataSource(wrong);
        provider.addDataSource(
            new FixedSource(QStringLiteral("invalid"), Provider::BasicSystemInformation, QVariant()));

        // Expected warnings have to be announced before the report is assembled, and Qt Test fails
        // the test if one does not arrive. The text must match exactly, including the way QDebug
        // prints a QVariant.
        QTest::ignoreMessage(QtWarningMsg, "wrong type for \"wrong\" QVariant(int, 42)");
        QTest::ignoreMessage(QtWarningMsg, "wrong type for \"invalid\" QVariant(Invalid)");
        const QJsonObject json = report(&provider, Provider::BasicSystemInformation);
        // QJsonObject returns its keys sorted, so "empty" comes first although "list" was
        // registered first.
        QCOMPARE(json.keys(), (QStringList{QStringLiteral("empty"), QStringLiteral("list")}));
        QCOMPARE(json.value(QStringLiteral("list")).toArray().size(), 2);
        QCOMPARE(json.value(QStringLiteral("list")).toArray().at(1).toObject().value(QStringLiteral("width")).toInt(),
                 1024);
        // A missing key would give an undefined value, which differs from an empty object, so this
        // proves that an empty map is reported rather than left out.
        QCOMPARE(json.value(QStringLiteral("empty")), QJsonValue(QJsonObject()));
        // The type can be judged only from the value itself, so the rejected source has been asked
        // once, unlike inactive or filtered ones.
        QCOMPARE(wrong->dataCalls, 1);
    }

    void invalidSourcesAreSkippedWithWarnings()
    {
        Provider provider;
        // One source lacks an identifier and the next a description. Both are accepted at
        // registration and rejected only when a report is assembled.
        auto unnamed = new FixedSource(QString(), Provider::BasicSystemInformation, valueMap(1));
        auto undescribed =
            new FixedSource(QStringLiteral("quiet"), Provider::BasicSystemInformation, valueMap(1), QString());
        provider.addDataSource(unnamed);
        provider.addDataSource(undescribed);
        provider.addDataSource(new FixedSource(QStringLiteral("good"), Provider::BasicSystemInformation, valueMap(1)));
        // The second pass shows that a rejected source stays registered and warns again. Each
        // ignoreMessage call covers a single message, so the expectations are renewed inside the
        // loop.
        for (int assembly = 0; assembly < 2; ++assembly) {
            QTest::ignoreMessage(QtWarningMsg, "Skipping data source with empty name!");
            QTest::ignoreMessage(QtWarningMsg, "Source \"quiet\" has no description, ignoring!");
            QCOMPARE(report(&provider, Provider::DetailedUsageStatistics).keys(), QStringList{QStringLiteral("good")});
        }
        // Call counts cannot be negative, so a sum of zero means that neither source was asked for
        // its data.
        QCOMPARE(unnamed->dataCalls + undescribed->dataCalls, 0);
    }

    // Equal identifiers are allowed for distinct objects. Both stay in the list in registration
    // order, while the lookup by identifier and the report, which has room for one entry per key,
    // use the later one: value 2, not 1.
    void sameIdentifierTwice()
    {
        Provider provider;
        auto first = new FixedSource(QStringLiteral("twin"), Provider::BasicSystemInformation, valueMap(1));
        auto second = new FixedSource(QStringLiteral("twin"), Provider::BasicSystemInformation, valueMap(2));
        provider.addDataSource(first);
        provider.addDataSource(second);
        QCOMPARE(provider.dataSources(), (QList<AbstractDataSource *>{first, second}));
        QCOMPARE(provider.dataSource(QStringLiteral("twin")), second);
        QCOMPARE(provider.dataSource(QStringLiteral("none")), nullptr);
        QCOMPARE(report(&provider, Provider::BasicSystemInformation)
                     .value(QStringLiteral("twin"))
                     .toObject()
                     .value(QStringLiteral("value"))
                     .toInt(),
                 2);
        // The description walks the list of sources and not the identifiers, so the twins give two
        // identical lines.
        QCOMPARE(provider.describeDataSources(),
                 QStringLiteral("BasicSystemInformation: Fixed twin\nBasicSystemInformation: Fixed twin\n"));
    }

    // Refusal goes by the pointer, not by the identifier: the same object twice would be owned
    // twice, whereas two objects sharing an identifier are accepted.
    void nullAndRepeatedRegistrationRefused()
    {
        Provider provider;
        QSignalSpy changed(&provider, &Provider::dataSourcesChanged);
        QTest::ignoreMessage(QtWarningMsg, "Refusing to add a null data source");
        provider.addDataSource(nullptr);
        auto source = new FixedSource(QStringLiteral("once"), Provider::BasicSystemInformation, valueMap(1));
        provider.addDataSource(source);
        QTest::ignoreMessage(QtWarningMsg, "Refusing to add data source \"once\" a second time");
        provider.addDataSource(source);
        QCOMPARE(provider.dataSources().size(), 1);
        // Of three calls only one added something, so the change signal came once; refused calls
        // stay silent apart from their warning.
        QCOMPARE(changed.count(), 1);
    }

    void describeDataSources()
    {
        Provider provider;
        QCOMPARE(provider.describeDataSources(), QString());
        provider.addDataSource(new UsageTimeSource);
        // The number 5 is cast to a mode that has no name, so its line starts with an empty name
        // before the colon, ": Fixed odd". The source is also switched off, which does not remove
        // it from the description.
        auto odd = new FixedSource(QStringLiteral("odd"), Provider::TelemetryMode(5), valueMap(1));
        odd->setActive(false);
        provider.addDataSource(odd);
        QCOMPARE(provider.describeDataSources(), QStringLiteral("BasicUsageStatistics: Usage time\n: Fixed odd\n"));
        // The text must be readable through the property system by name as well, with the same
        // result as the direct call.
        QCOMPARE(provider.property("describeDataSources").toString(), provider.describeDataSources());
    }

    // With no sources the answer is NoTelemetry. Otherwise it is the highest mode among the
    // registered sources, including those that a report would leave out.
    void highestTelemetryMode()
    {
        Provider provider;
        auto d = ProviderPrivate::get(&provider);
        QCOMPARE(d->highestTelemetryMode(), Provider::NoTelemetry);
        provider.addDataSource(new FixedSource(QStringLiteral("a"), Provider::BasicSystemInformation, valueMap(1)));
        // This source is both undescribed and inactive, yet its mode still decides the result over
        // the active source "a".
        auto inactive =
            new FixedSource(QStringLiteral("b"), Provider::DetailedSystemInformation, valueMap(1), QString());
        inactive->setActive(false);
        provider.addDataSource(inactive);
        QCOMPARE(d->highestTelemetryMode(), Provider::DetailedSystemInformation);
    }

    // Follows the flag through a store, a second provider that picks it up at registration, a
    // reload and a reset.
    void activeStateIsPersisted()
    {
        {
            // The scope ends the first provider, and its source with it, before the second one
            // starts. The flag can then reach the new source only through the settings.
            Provider provider;
            auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(1));
            QSignalSpy changed(&provider, &Provider::dataSourcesChanged);
            provider.addDataSource(source);
            QCOMPARE(changed.count(), 1);
            QVERIFY(source->isActive());
            source->setActive(false);
            provider.store();
        }
        auto settings = Settings::product(MireloTest::testProductId);
        QCOMPARE(settings->value(QStringLiteral("Source-fixed/dataSourceCommonSettings/activeState")), QVariant(false));

        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(1));
        provider.addDataSource(source);
        // No load() call is needed here: registering the source with the provider already restores
        // its stored flag, overriding the active default.
        QVERIFY(!source->isActive());

        // Reloading restores the flag; the base reset leaves it alone.
        source->setActive(true);
        provider.load();
        QVERIFY(!source->isActive());
        // The source expects settings already positioned in its own group. The group must be
        // closed again before the next check, since the full key would otherwise be looked up
        // below "Source-fixed" a second time.
        settings->beginGroup(QStringLiteral("Source-fixed"));
        source->reset(settings.get());
        settings->endGroup();
        QCOMPARE(settings->value(QStringLiteral("Source-fixed/dataSourceCommonSettings/activeState")), QVariant(false));
        QCOMPARE(source->resetGroup, QStringLiteral("Source-fixed"));
    }

    // The flag is stored as off under the other product only. The source therefore starts active
    // and must change when the identifier does, without being registered again.
    void productChangeReloadsTheSources()
    {
        const QString other = QStringLiteral("other.app");
        Settings::product(other)->setValue(QStringLiteral("Source-fixed/dataSourceCommonSettings/activeState"), false);
        Provider provider;
        auto source = new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(1));
        provider.addDataSource(source);
        QVERIFY(source->isActive());
        provider.setProductIdentifier(other);
        QVERIFY(!source->isActive());
    }

    void providerDeletesItsSources()
    {
        // Reports its own destruction through a pointer, so the counter has to outlive the
        // provider; that is why it is declared outside the inner scope.
        struct Counted : FixedSource
        {
            explicit Counted(int *deletions)
                : FixedSource(QStringLiteral("counted"), Provider::BasicSystemInformation, valueMap(1))
                , deletions(deletions)
            {}
            ~Counted() override { ++*deletions; }
            int *deletions;
        };
        int deletions = 0;
        {
            Provider provider;
            provider.addDataSource(new Counted(&deletions));
            QCOMPARE(deletions, 0);
        }
        // Exactly one deletion is expected: 0 would be a leak and 2 a double delete.
        QCOMPARE(deletions, 1);
    }

    void countersInTheReport()
    {
        // The clock is replaced and the earlier totals are stored before the provider exists, so
        // that its run starts from 4 launches and 100 seconds.
        MireloTest::FakeClock clock;
        MireloTest::setProductValue(QStringLiteral("ApplicationStartCount"), 4);
        MireloTest::setProductValue(QStringLiteral("ApplicationTime"), 100);

        auto startCount = new StartCountSource;
        auto usageTime = new UsageTimeSource;
        // Before registration there is no provider to take the numbers from, so both sources
        // return an invalid variant instead of a zero.
        QCOMPARE(startCount->data(), QVariant());
        QCOMPARE(usageTime->data(), QVariant());
        QCOMPARE(startCount->id(), QStringLiteral("startCount"));
        QCOMPARE(usageTime->id(), QStringLiteral("usageTime"));
        QCOMPARE(startCount->name(), QStringLiteral("Launches count"));
        QCOMPARE(startCount->description(), QStringLiteral("How often the application has been started."));
        QCOMPARE(usageTime->description(), QStringLiteral("The total amount of time the application has been used."));

        Provider provider;
        provider.addDataSource(startCount);
        provider.addDataSource(usageTime);
        clock.advance(2500);
        const QJsonObject json = report(&provider, Provider::BasicUsageStatistics);
        // The running start is counted on top of the stored ones, 4 + 1 = 5. The usage is 100 s
        // stored plus 2500 ms of this run, 102.5 s, reported as 102 whole seconds.
        QCOMPARE(json, (QJsonObject{{QStringLiteral("startCount"), QJsonObject{{QStringLiteral("value"), 5}}},
                                    {QStringLiteral("usageTime"), QJsonObject{{QStringLiteral("value"), 102}}}}));
        // One mode lower, both usage counters are left out, which leaves an empty object.
        QVERIFY(report(&provider, Provider::BasicSystemInformation).isEmpty());
    }
};

MIRELO_TEST_MAIN(tst_DataSources)
#include "tst_datasources.moc"
