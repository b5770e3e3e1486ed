// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The code the reference quotes for setting up a provider. Each function is called by
// the snippet program, so that every quoted line is compiled and runs.

#include "snippets.h"

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/surveyinfo.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QDebug>

void configureProvider(Vantora::Provider &provider)
{
    //! [configure]
    provider.setProductIdentifier(QStringLiteral("org.example.editor"));
    provider.setFeedbackServer(QUrl(QStringLiteral("https://feedback.example.org/")));
    provider.setSubmissionInterval(7); // days

    // Invite the user after five starts and half an hour of use, ten minutes into a run.
    provider.setApplicationStartsUntilEncouragement(5);
    provider.setApplicationUsageTimeUntilEncouragement(30 * 60);
    provider.setEncouragementDelay(10 * 60);
    //! [configure]

    //! [sources]
    // The provider owns its sources and deletes them with itself.
    provider.addDataSource(new Vantora::ApplicationVersionSource);
    provider.addDataSource(new Vantora::PlatformInfoSource);
    provider.addDataSource(new Vantora::QtVersionSource);
    provider.addDataSource(new Vantora::StartCountSource);
    provider.addDataSource(new Vantora::UsageTimeSource);

    auto screens = new Vantora::ScreenInfoSource;
    screens->setTelemetryMode(Vantora::Provider::BasicSystemInformation);
    provider.addDataSource(screens);
    //! [sources]
}

void connectProvider(Vantora::Provider &provider)
{
    //! [signals]
    QObject::connect(&provider, &Vantora::Provider::showEncouragementMessage, &provider, [] {
        // Invite the user to choose a telemetry mode or to take part in surveys.
    });
    QObject::connect(&provider, &Vantora::Provider::surveyAvailable, &provider,
                     [&provider](const Vantora::SurveyInfo &survey) {
                         // Offer survey.url() to the user; once they took it:
                         provider.surveyCompleted(survey);
                     });
    //! [signals]
}

void applyChoice(Vantora::Provider &provider)
{
    //! [choice]
    // What the user chose on the application's settings page:
    provider.setTelemetryMode(Vantora::Provider::BasicUsageStatistics);
    provider.setSurveyInterval(90); // at most one survey every 90 days
    //! [choice]
}

void previewReport(Vantora::Provider &provider)
{
    //! [describe]
    // One line per source, such as "BasicUsageStatistics: Usage time".
    qInfo().noquote() << provider.describeDataSources();
    //! [describe]
}
