// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "providertest.h"
#include "testenvironment.h"

#include "common/telemetrymode_p.h"
#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

using namespace Vantora;

namespace {

using MireloTest::noTimer;
using MireloTest::setProductValue;
using MireloTest::testProductId;
constexpr qint64 day = qint64(24) * 3600 * 1000;

qint64 scheduledDelay(Provider *provider)
{
    return MireloTest::scheduledDelay(ProviderPrivate::get(provider)->submissionTimer);
}

} // namespace

class tst_SubmissionSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    void schedule_data()
    {
        QTest::addColumn<int>("submittedDaysAgo"); // -1: never
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("surveyInterval");
        QTest::addColumn<qint64>("expected");

        const int basic = Provider::BasicSystemInformation;
        QTest::addRow("never submitted") << -1 << 7 << basic << -1 << qint64(0);
        QTest::addRow("three days of seven") << 3 << 7 << basic << -1 << 4 * day;
        QTest::addRow("overdue") << 10 << 7 << basic << -1 << qint64(0);
        QTest::addRow("longer than one timer") << 0 << 120 << basic << -1 << 120 * day;
        QTest::addRow("interval zero") << -1 << 0 << basic << -1 << noTimer;
        QTest::addRow("interval negative") << -1 << -1 << basic << -1 << noTimer;
        QTest::addRow("takes part in nothing") << -1 << 7 << int(Provider::NoTelemetry) << -1 << noTimer;
        QTest::addRow("surveys only") << 1 << 7 << int(Provider::NoTelemetry) << 90 << 6 * day;
    }

    void schedule()
    {
        QFETCH(int, submittedDaysAgo);
        QFETCH(int, interval);
        QFETCH(int, mode);
        QFETCH(int, surveyInterval);
        QFETCH(qint64, expected);
        MireloTest::FakeClock clock;
        auto settings = Settings::product(testProductId);
        if (submittedDaysAgo >= 0)
            settings->setValue(QStringLiteral("Mirelo/LastSubmission"), clock.now().addDays(-submittedDaysAgo));
        settings->setValue(QStringLiteral("Mirelo/StatisticsCollectionMode"),
                           telemetryModeKey(Provider::TelemetryMode(mode)));
        settings->setValue(QStringLiteral("Mirelo/SurveyInterval"), surveyInterval);
        settings.reset();

        Provider provider;
        provider.setSubmissionInterval(interval);
        QCOMPARE(scheduledDelay(&provider), expected);
    }

    void killSwitchKeepsTheTimerStopped()
    {
        MireloTest::setGlobalValue(QStringLiteral("Enabled"), false);
        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.setSubmissionInterval(7);
        QCOMPARE(scheduledDelay(&provider), noTimer);
    }

    void minimumDelayAndBackoff()
    {
        MireloTest::FakeClock clock;
        Settings::product(testProductId)->setValue(QStringLiteral("Mirelo/LastSubmission"), clock.now().addDays(-3));
        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.setSubmissionInterval(7);
        auto d = ProviderPrivate::get(&provider);

        for (int failures = 0; failures < 3; ++failures)
            d->submitter->nextBackoffMinutes();
        QCOMPARE(d->submitter->backoffMinutes(), 8);
        d->scheduleNextSubmission(5 * day);
        QCOMPARE(scheduledDelay(&provider), 5 * day);
        QCOMPARE(d->submitter->backoffMinutes(), 8);
        d->scheduleNextSubmission(60000);
        QCOMPARE(scheduledDelay(&provider), 4 * day);
        QCOMPARE(d->submitter->backoffMinutes(), 8);

        // Any fresh schedule clears the back-off.
        provider.setSurveyInterval(30);
        QCOMPARE(d->submitter->backoffMinutes(), -1);
        QCOMPARE(scheduledDelay(&provider), 4 * day);
    }

    void submitChecksBeforeSending_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QUrl>("server");
        QTest::addColumn<QString>("warning");
        const QUrl server(QStringLiteral("http://127.0.0.1:1/"));
        QTest::addRow("kill switch") << false << testProductId << server << "Global kill switch is enabled";
        QTest::addRow("no product") << true << QString() << server << "No productId specified!";
        QTest::addRow("no server") << true << testProductId << QUrl() << "No feedback server URL specified!";
        QTest::addRow("invalid server") << true << testProductId
                                        << QUrl(QStringLiteral("http://exa mple.org/"), QUrl::StrictMode)
                                        << "No feedback server URL specified!";
    }

    void submitChecksBeforeSending()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, product);
        QFETCH(QUrl, server);
        QFETCH(QString, warning);
        Provider provider;
        provider.setEnabled(enabled);
        provider.setProductIdentifier(product);
        provider.setFeedbackServer(server);
        QTest::ignoreMessage(QtWarningMsg, warning.toUtf8().constData());
        provider.submit();
        QCOMPARE(ProviderPrivate::get(&provider)->submitter->networkAccessManager(), nullptr);
    }
};

MIRELO_TEST_MAIN(tst_SubmissionSchedule)
#include "tst_submissionschedule.moc"
