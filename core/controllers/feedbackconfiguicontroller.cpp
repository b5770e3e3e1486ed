// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/feedbackconfiguicontroller.h>

#include "feedbackconfiguicontroller_p.h"
#include "common/pendingcatalogs_p.h"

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

/*!
    \class Vantora::FeedbackConfigUiController
    \inmodule MireloCore
    \inheaderfile MireloCore/feedbackconfiguicontroller.h
    \ingroup mirelo-core
    \brief Texts and mappings for a settings page on which the user chooses what to share
    and how often to be asked for surveys.

    The controller serves any user interface: the widgets library's
    FeedbackConfigWidget, a Qt Quick page (as the QML type FeedbackConfigUiController),
    or an application's own. It keeps nothing of its own; the page reads and writes the
    provider's Provider::telemetryMode and Provider::surveyInterval through the
    mappings below.

    \section1 Telemetry modes

    The page offers \l telemetryModeCount positions: \l{Provider::}{NoTelemetry} at 0,
    then every mode that at least one registered data source uses, in ascending order.
    telemetryIndexToMode() and telemetryModeToIndex() convert between a position and a
    mode; telemetryModeName(), telemetryModeDescription() and telemetryModeDetails() give
    the texts of a position. The list is computed when the provider is set, so set it
    after the application has registered its data sources.

    \section1 Survey choices

    The page offers \l surveyModeCount positions: 0 for no surveys, 1 for at most one
    survey every 90 days, 2 for every survey offered. surveyIndexToInterval() and
    surveyIntervalToIndex() convert between a position and a survey interval,
    surveyModeDescription() describes a position.

    \section1 Texts

    All texts are translated when they are asked for. Where a text names the
    application, it uses \l applicationName; with an empty name the texts speak of "the
    application".

    \sa FeedbackConfigWidget, {Telemetry Modes and What Each Sends}
*/

/*!
    \property Vantora::FeedbackConfigUiController::feedbackProvider
    \brief the provider whose choices the page presents.

    Setting it computes the offered telemetry modes from the provider's registered data
    sources. Without a provider nothing is offered: \l telemetryModeCount is 0.
*/

/*!
    \property Vantora::FeedbackConfigUiController::telemetryModeCount
    \brief the number of telemetry modes offered.

    1 for a provider without data sources (only \l{Provider::}{NoTelemetry}), at most 5.
*/

/*!
    \property Vantora::FeedbackConfigUiController::surveyModeCount
    \brief the number of survey choices offered; always 3.
*/

/*!
    \property Vantora::FeedbackConfigUiController::applicationName
    \brief the application's name as the texts show it.

    The default is the application's display name (QGuiApplication::applicationDisplayName()).
*/

/*!
    Creates a controller with the given \a parent and no provider.
*/

FeedbackConfigUiController::FeedbackConfigUiController(QObject *parent)
    : QObject(parent)
    , d(new FeedbackConfigUiControllerPrivate)
{
    loadPendingCatalogs();
    d->applicationName = QGuiApplication::applicationDisplayName();
}

/*!
    Destroys the controller. The provider is not owned.
*/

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

/*!
    Returns the telemetry mode offered at the position \a index, or
    \l{Provider::}{NoTelemetry} for a position out of range.
*/

Provider::TelemetryMode FeedbackConfigUiController::telemetryIndexToMode(int index) const
{
    if (index < 0 || index >= telemetryModeCount())
        return Provider::NoTelemetry;
    return d->telemetryModes.at(index);
}

/*!
    Returns the position of \a mode among the offered modes. A mode that is not offered
    gives the position of the next higher mode, and 0 when there is none.
*/

int FeedbackConfigUiController::telemetryModeToIndex(Provider::TelemetryMode mode) const
{
    const auto it = std::lower_bound(d->telemetryModes.cbegin(), d->telemetryModes.cend(), mode);
    if (it == d->telemetryModes.cend())
        return 0;
    return int(it - d->telemetryModes.cbegin());
}

/*!
    Returns the short name of the mode at the position \a telemetryIndex, such as
    "Basic system information and usage statistics".
    \sa telemetryName()
*/

QString FeedbackConfigUiController::telemetryModeName(int telemetryIndex) const
{
    return telemetryName(telemetryIndexToMode(telemetryIndex));
}

/*!
    Returns the one-sentence description of the mode at the position
    \a telemetryIndex, such as "Share basic system information and basic statistics on
    how often you use Editor".
    \sa telemetryDescription()
*/

QString FeedbackConfigUiController::telemetryModeDescription(int telemetryIndex) const
{
    return telemetryDescription(telemetryIndexToMode(telemetryIndex));
}

/*!
    Returns what the mode at the position \a telemetryIndex shares, as an HTML list of
    the descriptions of the data sources it reports, ordered by their telemetry mode.
    Returns a null string for position 0, which shares nothing, and for positions out
    of range.
*/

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

/*!
    Returns the short name of the telemetry mode \a mode, or a null string for a value
    that is no mode.
*/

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

/*!
    Returns the one-sentence description of the telemetry mode \a mode, or a null string
    for a value that is no mode.
*/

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

/*!
    Returns the survey interval, in days, of the survey choice \a index: -1 for no
    surveys (0), 90 for at most one survey a quarter (1), and 0 for every survey (2).
    Any other position gives -1.
*/

int FeedbackConfigUiController::surveyIndexToInterval(int index) const
{
    if (index < 0 || index >= surveyModeCount())
        return -1;
    return surveyIntervals[index];
}

/*!
    Returns the survey choice of the survey interval \a interval: 0 for a negative
    interval, 1 for 90 days or more, and 2 for less than 90 days.
*/

int FeedbackConfigUiController::surveyIntervalToIndex(int interval) const
{
    if (interval < 0)
        return 0;
    if (interval < quarterlySurveyInterval)
        return 2;
    return 1;
}

/*!
    Returns the description of the survey choice \a surveyIndex, such as "Participate
    in surveys about Editor not more than four times a year", or a null string for a
    position out of range.
*/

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

/*!
    \fn void Vantora::FeedbackConfigUiController::providerChanged()

    The provider changed, and with it the offered telemetry modes.
*/

/*!
    \fn void Vantora::FeedbackConfigUiController::applicationNameChanged(const QString &applicationName)

    The application's name in the texts changed to \a applicationName.
*/

/*!
    \qmltype FeedbackConfigUiController
    \inqmlmodule org.nordra.mirelo
    \nativetype Vantora::FeedbackConfigUiController
    \brief Texts and mappings for a settings page in QML.

    The element offers a Qt Quick settings page what the C++
    \l [CPP] {Vantora::FeedbackConfigUiController}{FeedbackConfigUiController} offers: the
    telemetry modes worth offering with their names, descriptions and details, and the
    three survey choices. The page reads and writes the provider's
    \l{Provider::telemetryMode}{telemetryMode} and
    \l{Provider::surveyInterval}{surveyInterval} through these mappings.

    \snippet snippets/provider.qml controllers
*/

/*!
    \qmlproperty Provider FeedbackConfigUiController::feedbackProvider

    The provider whose choices the page presents. The offered modes are computed when it
    is set, from the sources the provider has then.
*/

/*!
    \qmlproperty int FeedbackConfigUiController::telemetryModeCount
    \readonly

    The number of telemetry modes offered; the first is always \c Provider.NoTelemetry.
*/

/*!
    \qmlproperty int FeedbackConfigUiController::surveyModeCount
    \readonly

    The number of survey choices: 3 (no surveys, at most quarterly, every survey).
*/

/*!
    \qmlproperty string FeedbackConfigUiController::applicationName

    The application's name in the texts; the application's display name by default.
*/

/*!
    \qmlmethod enumeration FeedbackConfigUiController::telemetryIndexToMode(int index)

    Returns the telemetry mode offered at the position \a index.
*/

/*!
    \qmlmethod int FeedbackConfigUiController::telemetryModeToIndex(enumeration mode)

    Returns the position of the telemetry mode \a mode, or of the next higher one offered.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::telemetryModeName(int telemetryIndex)

    Returns the short name of the mode at the position \a telemetryIndex.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::telemetryModeDescription(int telemetryIndex)

    Returns the one-sentence description of the mode at the position \a telemetryIndex.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::telemetryModeDetails(int telemetryIndex)

    Returns what the mode at the position \a telemetryIndex shares, as an HTML list.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::telemetryName(enumeration mode)

    Returns the short name of the telemetry mode \a mode.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::telemetryDescription(enumeration mode)

    Returns the one-sentence description of the telemetry mode \a mode.
*/

/*!
    \qmlmethod int FeedbackConfigUiController::surveyIndexToInterval(int index)

    Returns the survey interval in days of the survey choice \a index: -1, 90 or 0.
*/

/*!
    \qmlmethod int FeedbackConfigUiController::surveyIntervalToIndex(int interval)

    Returns the survey choice of the survey interval \a interval.
*/

/*!
    \qmlmethod string FeedbackConfigUiController::surveyModeDescription(int surveyIndex)

    Returns the description of the survey choice \a surveyIndex.
*/
