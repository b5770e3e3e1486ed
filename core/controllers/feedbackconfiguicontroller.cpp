// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/feedbackconfiguicontroller.h>

#include "feedbackconfiguicontroller_p.h"
#include "translations/translationloader_p.h"

#include <QtCore/QSet>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <iterator>

using namespace Vantora;

namespace {

const QList<Provider::TelemetryMode> allTelemetryModes = {
    Provider::NoTelemetry,
    Provider::BasicSystemInformation,
    Provider::BasicUsageStatistics,
    Provider::DetailedSystemInformation,
    Provider::DetailedUsageStatistics,
};

constexpr int quarterlySurveyInterval = 90;
// Survey interval in days of each survey choice: none, at most quarterly, every survey.
constexpr int surveyIntervals[] = {-1, quarterlySurveyInterval, 0};

} // namespace

FeedbackConfigUiController::FeedbackConfigUiController(QObject *parent)
    : QObject(parent)
    , d(new FeedbackConfigUiControllerPrivate)
{
    loadPendingCatalogs();
    d->applicationName = QGuiApplication::applicationDisplayName();
}

FeedbackConfigUiController::~FeedbackConfigUiController()
{
    delete d;
}

Provider *FeedbackConfigUiController::feedbackProvider() const
{
    return d->provider;
}

void FeedbackConfigUiController::setFeedbackProvider(Provider *provider)
{
    if (d->provider == provider)
        return;
    d->provider = provider;

    // Without a provider nothing is offered, as before the first one was set.
    d->telemetryModes.clear();
    if (provider) {
        QSet<Provider::TelemetryMode> used = {Provider::NoTelemetry};
        const QList<AbstractDataSource *> sources = provider->dataSources();
        for (const AbstractDataSource *source : sources)
            used.insert(source->telemetryMode());
        for (Provider::TelemetryMode mode : allTelemetryModes) {
            if (used.contains(mode))
                d->telemetryModes.push_back(mode);
        }
    }
    Q_EMIT providerChanged();
}

int FeedbackConfigUiController::telemetryModeCount() const
{
    return int(d->telemetryModes.size());
}

int FeedbackConfigUiController::surveyModeCount() const
{
    return int(std::size(surveyIntervals));
}

QString FeedbackConfigUiController::applicationName() const
{
    return d->applicationName;
}

void FeedbackConfigUiController::setApplicationName(const QString &name)
{
    if (d->applicationName == name)
        return;
    d->applicationName = name;
    Q_EMIT applicationNameChanged(name);
}

Provider::TelemetryMode FeedbackConfigUiController::telemetryIndexToMode(int index) const
{
    if (index < 0 || index >= telemetryModeCount())
        return Provider::NoTelemetry;
    return d->telemetryModes.at(index);
}

int FeedbackConfigUiController::telemetryModeToIndex(Provider::TelemetryMode mode) const
{
    const auto it = std::lower_bound(d->telemetryModes.cbegin(), d->telemetryModes.cend(), mode);
    if (it == d->telemetryModes.cend())
        return 0;
    return int(it - d->telemetryModes.cbegin());
}

QString FeedbackConfigUiController::telemetryModeName(int telemetryIndex) const
{
    return telemetryName(telemetryIndexToMode(telemetryIndex));
}

QString FeedbackConfigUiController::telemetryModeDescription(int telemetryIndex) const
{
    return telemetryDescription(telemetryIndexToMode(telemetryIndex));
}

QString FeedbackConfigUiController::telemetryModeDetails(int telemetryIndex) const
{
    if (telemetryIndex < 1 || telemetryIndex >= telemetryModeCount())
        return QString();

    QList<AbstractDataSource *> sources;
    if (d->provider)
        sources = d->provider->dataSources();
    std::stable_sort(sources.begin(), sources.end(), [](const AbstractDataSource *a, const AbstractDataSource *b) {
        return a->telemetryMode() < b->telemetryMode();
    });

    // A source is listed when the chosen mode sends it. Comparing with the mode itself
    // rather than with telemetryModeToIndex() keeps a source registered after the list
    // was computed, above every offered mode, out of every list: it is never sent.
    const Provider::TelemetryMode mode = telemetryIndexToMode(telemetryIndex);
    QString details = QStringLiteral("<ul>");
    for (const AbstractDataSource *source : std::as_const(sources)) {
        if (source->telemetryMode() > mode)
            continue;
        const QString description = source->description();
        if (!description.isEmpty())
            details += QLatin1String("<li>") + description + QLatin1String("</li>");
    }
    return details + QLatin1String("</ul>");
}

QString FeedbackConfigUiController::telemetryName(Provider::TelemetryMode mode) const
{
    switch (mode) {
    case Provider::NoTelemetry:
        return tr("Disabled");
    case Provider::BasicSystemInformation:
        return tr("Basic system information");
    case Provider::BasicUsageStatistics:
        return tr("Basic system information and usage statistics");
    case Provider::DetailedSystemInformation:
        return tr("Detailed system information and basic usage statistics");
    case Provider::DetailedUsageStatistics:
        return tr("Detailed system information and usage statistics");
    }
    return QString();
}

QString FeedbackConfigUiController::telemetryDescription(Provider::TelemetryMode mode) const
{
    const QString &name = d->applicationName;
    switch (mode) {
    case Provider::NoTelemetry:
        return tr("Don't share anything");
    case Provider::BasicSystemInformation:
        if (name.isEmpty())
            return tr("Share basic system information such as the version of the application and the operating system");
        return tr("Share basic system information such as the version of %1 and the operating system").arg(name);
    case Provider::BasicUsageStatistics:
        if (name.isEmpty())
            return tr("Share basic system information and basic statistics on how often you use the application");
        return tr("Share basic system information and basic statistics on how often you use %1").arg(name);
    case Provider::DetailedSystemInformation:
        if (name.isEmpty())
            return tr("Share basic statistics on how often you use the application, as well as more detailed "
                      "information about your system");
        return tr("Share basic statistics on how often you use %1, as well as more detailed information about your "
                  "system")
            .arg(name);
    case Provider::DetailedUsageStatistics:
        if (name.isEmpty())
            return tr("Share detailed system information and statistics on how often individual features of the "
                      "application are used.");
        return tr("Share detailed system information and statistics on how often individual features of %1 are used.")
            .arg(name);
    }
    return QString();
}

int FeedbackConfigUiController::surveyIndexToInterval(int index) const
{
    if (index < 0 || index >= surveyModeCount())
        return -1;
    return surveyIntervals[index];
}

int FeedbackConfigUiController::surveyIntervalToIndex(int interval) const
{
    if (interval < 0)
        return 0;
    if (interval < quarterlySurveyInterval)
        return 2;
    return 1;
}

QString FeedbackConfigUiController::surveyModeDescription(int surveyIndex) const
{
    const QString &name = d->applicationName;
    switch (surveyIndex) {
    case 0:
        if (name.isEmpty())
            return tr("Don't participate in usability surveys");
        return tr("Don't participate in usability surveys about %1").arg(name);
    case 1:
        if (name.isEmpty())
            return tr("Participate in surveys about the application not more than four times a year");
        return tr("Participate in surveys about %1 not more than four times a year").arg(name);
    case 2:
        if (name.isEmpty())
            return tr("Participate in surveys about the application whenever one is available (they can be deferred or "
                      "skipped)");
        return tr("Participate in surveys about %1 whenever one is available (they can be deferred or skipped)")
            .arg(name);
    }
    return QString();
}
