// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "common/telemetrymode_p.h"
#include "provider/encouragement_p.h"
#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>

using namespace Vantora;

namespace {

using MireloTest::noTimer;
using MireloTest::setProductValue;
using MireloTest::testProductId;
// In milliseconds, the unit of the timers. The delay and usage settings of the encouragement are
// in seconds and its interval is in days, so expected values are multiplied by these constants.
constexpr qint64 second = 1000;
// The 64-bit type matters for products of it: 30 days are 2,592,000,000 ms, more than a 32-bit int
// holds.
constexpr qint64 day = 24 * 3600 * second;

// Looks through the provider at the timer of its encouragement. The result is in milliseconds, or
// noTimer when nothing is planned.
qint64 scheduledDelay(Provider *provider)
{
    return MireloTest::scheduledDelay(ProviderPrivate::get(provider)->encouragement->timer());
}

} // namespace

// Tests the planning of the encouragement on two levels. The table and the tests beside it drive
// an Encouragement directly with a hand-made state; the others go through a Provider, which
// gathers that state from settings, clock and sources and plans again when a setter changes
// something. In both cases the result is read from the timer, so hardly any test has to wait for
// it to fire.
class tst_Encouragement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }
    // schedule() may store a date in this file, and QtTest calls cleanup() after each data row.
    // Without the removal, a row that means "never shown" could find the date of an earlier row.
    void cleanup() { directory.remove(QStringLiteral("product.conf")); }

    // In these columns -1 means that a threshold, interval or survey setting is not in use. Delay
    // and usage are in seconds, the interval is in days, and the expected result is in
    // milliseconds.
    void schedule_data()
    {
        QTest::addColumn<int>("starts"); // counted starts including this one
        QTest::addColumn<int>("recordedUsage"); // stored "ApplicationTime"
        QTest::addColumn<int>("shownDaysAgo"); // -1: never shown
        QTest::addColumn<int>("startsUntil");
        QTest::addColumn<int>("usageUntil");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("surveyInterval");
        QTest::addColumn<qint64>("expected");

        const int none = Provider::NoTelemetry;
        const int basic = Provider::BasicUsageStatistics;
        // Many starts and much usage count for nothing as long as neither threshold is set.
        QTest::addRow("not configured") << 50 << 90000 << -1 << -1 << -1 << 300 << -1 << none << -1 << noTimer;
        QTest::addRow("fourth of five starts") << 4 << 0 << -1 << 5 << -1 << 300 << -1 << none << -1 << noTimer;
        QTest::addRow("fifth of five starts") << 5 << 0 << -1 << 5 << -1 << 300 << -1 << none << -1 << 300 * second;
        // The longer of two waits decides: 3600 - 3000 leaves 600 seconds of usage, more than the
        // delay of 300. In the next row 3600 - 3500 leaves 100, so the delay of 300 applies.
        QTest::addRow("usage left beyond the delay")
            << 1 << 3000 << -1 << -1 << 3600 << 300 << -1 << none << -1 << 600 * second;
        QTest::addRow("usage left within the delay")
            << 1 << 3500 << -1 << -1 << 3600 << 300 << -1 << none << -1 << 300 * second;
        // Zero is a real threshold that is reached at once, unlike -1, which switches it off.
        QTest::addRow("usage threshold zero") << 1 << 0 << -1 << -1 << 0 << 300 << -1 << none << -1 << 300 * second;
        QTest::addRow("negative delay") << 5 << 0 << -1 << 5 << -1 << -10 << -1 << none << -1 << qint64(0);
        QTest::addRow("shown once, no repeat") << 9 << 0 << 100 << 5 << -1 << 300 << -1 << none << -1 << noTimer;
        QTest::addRow("shown once, zero interval") << 9 << 0 << 100 << 5 << -1 << 300 << 0 << none << -1 << noTimer;
        // Shown 10 days ago with an interval of 30 leaves 20 days. The delay is not added on top;
        // it applies again when the repeat is overdue, as in the next row after 40 days.
        QTest::addRow("repeat after interval") << 9 << 0 << 10 << 5 << -1 << 300 << 30 << none << -1 << 20 * day;
        QTest::addRow("repeat overdue") << 9 << 0 << 40 << 5 << -1 << 300 << 30 << none << -1 << 300 * second;
        // A repeat is stricter than the first encouragement: any telemetry or any survey interval
        // already in use prevents it. Compare the rows below, where a first encouragement is still
        // planned for users who share part.
        QTest::addRow("repeat not for a sharing user")
            << 9 << 0 << 10 << 5 << -1 << 300 << 30 << basic << -1 << noTimer;
        QTest::addRow("repeat not for a survey taker") << 9 << 0 << 10 << 5 << -1 << 300 << 30 << none << 90 << noTimer;
        // The mode equals the highest one set in schedule(), and a survey interval of 0 means
        // every survey. Nothing is left to ask for, so nothing is planned. The two following rows
        // each lower one of these and get the delay.
        QTest::addRow("shares everything and takes every survey")
            << 5 << 0 << -1 << 5 << -1 << 300 << -1 << basic << 0 << noTimer;
        QTest::addRow("shares everything, some surveys")
            << 5 << 0 << -1 << 5 << -1 << 300 << -1 << basic << 30 << 300 * second;
        QTest::addRow("every survey, shares less")
            << 5 << 0 << -1 << 5 << -1 << 300 << -1 << int(Provider::BasicSystemInformation) << 0 << 300 * second;
    }

    void schedule()
    {
        QFETCH(int, starts);
        QFETCH(int, recordedUsage);
        QFETCH(int, shownDaysAgo);
        QFETCH(int, startsUntil);
        QFETCH(int, usageUntil);
        QFETCH(int, delay);
        QFETCH(int, interval);
        QFETCH(int, mode);
        QFETCH(int, surveyInterval);
        QFETCH(qint64, expected);

        MireloTest::FakeClock clock;
        QSettings product(directory.filePath(QStringLiteral("product.conf")), QSettings::IniFormat);
        const QSettings global(directory.filePath(QStringLiteral("global.conf")), QSettings::IniFormat);
        // Has to be stored before load(), which takes the date of the last encouragement from
        // these settings. The global settings stay empty here, so the product's date alone
        // decides.
        if (shownDaysAgo >= 0)
            product.setValue(QStringLiteral("Mirelo/LastEncouragement"), clock.now().addDays(-shownDaysAgo));

        Encouragement encouragement;
        encouragement.load(product, global, clock.now());
        encouragement.setDelay(delay);
        encouragement.setInterval(interval);
        encouragement.setUsageTimeUntil(usageUntil);
        encouragement.setStartsUntil(startsUntil);
        Encouragement::State state;
        state.startCount = starts;
        state.applicationTime = recordedUsage;
        state.telemetryMode = Provider::TelemetryMode(mode);
        // The same for all rows; it is what "shares everything" in the table is measured against.
        state.highestMode = Provider::BasicUsageStatistics;
        state.surveyInterval = surveyInterval;
        encouragement.schedule(state);
        QCOMPARE(MireloTest::scheduledDelay(encouragement.timer()), expected);
    }

    // Planned again from the same state, the encouragement is planned the same; switched off, not at all.
    void scheduleIsStoppedByTheKillSwitch()
    {
        Encouragement encouragement;
        encouragement.setStartsUntil(1);
        encouragement.setDelay(10);
        Encouragement::State state;
        state.startCount = 1;
        state.highestMode = Provider::BasicUsageStatistics;
        encouragement.schedule(state);
        QCOMPARE(MireloTest::scheduledDelay(encouragement.timer()), 10 * second);
        state.enabled = false;
        // The timer is already running from the first call, so this shows that planning with the
        // switch off stops it and does not merely refrain from starting it.
        encouragement.schedule(state);
        QCOMPARE(MireloTest::scheduledDelay(encouragement.timer()), noTimer);
    }

    // The setters answer whether anything changed, so that the provider signals only then.
    void settersTellChanges()
    {
        Encouragement encouragement;
        // The value is limited to 0 before it is stored, and that counts as a change from the
        // default. Setting 0 afterwards is therefore none.
        QVERIFY(encouragement.setDelay(-5));
        QCOMPARE(encouragement.delay(), 0);
        QVERIFY(!encouragement.setDelay(0));
        // -1 is already the default of the thresholds and the interval, so setting it reports no
        // change.
        QVERIFY(!encouragement.setStartsUntil(-1));
        QVERIFY(encouragement.setStartsUntil(3));
        QVERIFY(!encouragement.setInterval(-1));
        QVERIFY(encouragement.setUsageTimeUntil(60));
    }

    // The usage threshold counts the time of this run, not only what earlier runs stored.
    void usageOfThisRunCounts()
    {
        // The provider starts with 3000 stored seconds and has run for 100 when the threshold is
        // set. 3600 - 3100 leaves 500 seconds, which is longer than the delay of 300. Counting
        // stored time alone would give 600.
        MireloTest::FakeClock clock;
        setProductValue(QStringLiteral("ApplicationTime"), 3000);
        Provider provider;
        clock.advance(100 * second);
        provider.setEncouragementDelay(300);
        provider.setApplicationUsageTimeUntilEncouragement(3600);
        QCOMPARE(scheduledDelay(&provider), 500 * second);
    }

    // An encouragement another Mirelo application showed counts as this one's.
    void encouragementShownByAnotherApplicationCounts()
    {
        MireloTest::FakeClock clock;
        // With this start the count is 9, past the threshold of 5, so the 20 days expected below
        // come from the date alone: 30 days of interval less the 10 that have passed.
        setProductValue(QStringLiteral("ApplicationStartCount"), 8);
        MireloTest::setGlobalValue(QStringLiteral("LastEncouragement"), clock.now().addDays(-10));
        Provider provider;
        provider.setEncouragementDelay(300);
        provider.setEncouragementInterval(30);
        provider.setApplicationStartsUntilEncouragement(5);
        QCOMPARE(scheduledDelay(&provider), 20 * day);
    }

    void killSwitchStopsTheEncouragement()
    {
        // Stored before the provider is created. The threshold of 1 is met by the first start, so
        // the switch is the reason that nothing is planned.
        MireloTest::setGlobalValue(QStringLiteral("Enabled"), false);
        Provider provider;
        provider.setApplicationStartsUntilEncouragement(1);
        QCOMPARE(scheduledDelay(&provider), noTimer);
    }

    // Goes the whole way from the due timer over the signal to the stored date. The date has to
    // reach the product's settings and the global ones, since other applications look at the
    // latter.
    void encouragementIsShownAndRecorded()
    {
        MireloTest::FakeClock clock;
        Provider provider;
        QSignalSpy shown(&provider, &Provider::showEncouragementMessage);
        provider.setEncouragementDelay(0);
        provider.setApplicationStartsUntilEncouragement(1);
        QVERIFY(shown.wait(1000));
        QCOMPARE(shown.count(), 1);
        MireloTest::settle(&provider);
        QCOMPARE(ProviderPrivate::get(&provider)->encouragement->lastTime(), clock.now());
        QCOMPARE(Settings::product(testProductId)->value(QStringLiteral("Mirelo/LastEncouragement")).toDateTime(),
                 clock.now());
        QCOMPARE(Settings::global()->value(QStringLiteral("Mirelo/LastEncouragement")).toDateTime(), clock.now());
        QVERIFY(!ProviderPrivate::get(&provider)->encouragement->timer()->isActive());

        // Shown once with no repeat interval: never again, even after a restart.
        Provider restarted;
        // This second provider knows of the encouragement through the stored date. It has the same
        // settings as the first and no repeat interval, so its timer stays off.
        restarted.setEncouragementDelay(0);
        restarted.setApplicationStartsUntilEncouragement(1);
        QCOMPARE(scheduledDelay(&restarted), noTimer);
    }

    // With no sources, this mode and survey interval leave nothing to ask for. The added source
    // offers more, but that alone plans nothing; the next change of a setting, here the delay,
    // takes it into account.
    void registeringASourceDoesNotReschedule()
    {
        Provider provider;
        provider.setApplicationStartsUntilEncouragement(1);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        provider.setSurveyInterval(0);
        QCOMPARE(scheduledDelay(&provider), noTimer);
        provider.addDataSource(
            new MireloTest::FixedSource(QStringLiteral("more"), Provider::DetailedUsageStatistics, QVariantMap()));
        QCOMPARE(scheduledDelay(&provider), noTimer);
        provider.setEncouragementDelay(10);
        QCOMPARE(scheduledDelay(&provider), 10 * second);
    }

private:
    // Read when the test object is constructed, so the variable has to be set by then.
    QDir directory{qEnvironmentVariable("XDG_CONFIG_HOME")};
};

MIRELO_TEST_MAIN(tst_Encouragement)
#include "tst_encouragement.moc"
