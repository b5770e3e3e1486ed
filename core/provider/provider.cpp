// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/provider.h>

#include "provider_p.h"

#include "common/auditlog_p.h"
#include "common/logging_p.h"
#include "common/settings_p.h"
#include "common/telemetrymode_p.h"

#include "submissionurl.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Vantora;

namespace {

constexpr qint64 minuteMSecs = 60 * 1000;
//! How long one pass of the event loop examines survey offers, well under a frame's worth of
//! waiting for the user.
constexpr qint64 offerSliceMSecs = 10;

QString defaultProductIdentifier()
{
    QStringList parts = QCoreApplication::organizationDomain().split(QLatin1Char('.'));
    std::reverse(parts.begin(), parts.end());
    QString id = parts.join(QLatin1Char('.'));
    if (!id.isEmpty())
        id += QLatin1Char('.');
    return id + QCoreApplication::applicationName();
}

Provider::TelemetryMode storedTelemetryMode(const QString &key)
{
    const int mode = telemetryModeFromKey(key);
    return mode < 0 ? Provider::NoTelemetry : Provider::TelemetryMode(mode);
}

// Counts stop at the largest int instead of wrapping to a negative number, which would
// read back as 0.
int saturatedSum(int count, qint64 increment)
{
    return int(qMin(qint64(count) + increment, qint64(std::numeric_limits<int>::max())));
}

QString mireloKey(const QString &key)
{
    return Settings::group + QLatin1Char('/') + key;
}

//! A stored count, 0 when absent or not a number.
int storedInt(const QVariant &stored)
{
    bool ok = false;
    const int value = stored.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

ProviderPrivate::ProviderPrivate(Provider *qq)
    : q(qq)
    , globalSettings(std::make_unique<SettingsFile>(&Settings::global, &storage, mireloKey(Settings::Key::enabled)))
    , submissionTimer(new LongTimer(qq))
    , submitter(new Submitter(qq))
    , encouragement(new Encouragement(qq))
{}

ProviderPrivate::~ProviderPrivate()
{
    qDeleteAll(dataSources);
}

void ProviderPrivate::openProduct()
{
    if (productSettings) {
        // One left store is kept until its sync has run; an earlier one has had its pass.
        leftProductSettings = std::move(productSettings);
    }
    productSettings = std::make_unique<SettingsFile>(Settings::productOpener(productId), &storage);
    load();
    startCountValue = saturatedSum(startCountValue, 1);
    // Counted from the stored value, so that a start counted by another process is kept.
    productSettings->modify(Settings::Key::startCount, [](const QVariant &stored) {
        return QVariant(saturatedSum(qMax(0, storedInt(stored)), 1));
    });
    // The new product's start is the one the application waits to see written.
    if (leftProductSettings)
        leftProductSettings->syncAfterWhatIsQueued();
}

void ProviderPrivate::load()
{
    const QSettings &product = *productSettings->reader();
    const QSettings &global = *globalSettings->reader();
    const QDateTime current = now();
    lastSubmitTime =
        Settings::clampedToNow(Settings::readDateTime(product, mireloKey(Settings::Key::lastSubmission)), current);
    telemetryMode = storedTelemetryMode(product.value(mireloKey(Settings::Key::telemetryMode)).toString());
    surveyInterval = Settings::readInt(product, mireloKey(Settings::Key::surveyInterval), -1);
    startCountValue = qMax(0, Settings::readInt(product, mireloKey(Settings::Key::startCount), 0));
    usageTime = qMax(0, Settings::readInt(product, mireloKey(Settings::Key::usageTime), 0));
    surveys.load(product, global, current);
    encouragement->load(product, global, current);
    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->load(s); });
}

void ProviderPrivate::store()
{
    const int stored = Settings::readInt(*productSettings->reader(), mireloKey(Settings::Key::usageTime), 0);
    const int base = qMax(usageTime, stored);
    const qint64 elapsed = startTime.restart() / 1000;
    usageTime = saturatedSum(base, elapsed);
    // Merged again with what the file holds when it is written: another process of the
    // product may have stored a larger total since it was read here.
    productSettings->modify(Settings::Key::usageTime, [base, elapsed](const QVariant &stored) {
        return QVariant(saturatedSum(qMax(base, storedInt(stored)), elapsed));
    });
    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->store(s); });
    productSettings->changed();
}

void ProviderPrivate::syncAndWait()
{
    if (leftProductSettings)
        leftProductSettings->syncAndWait();
    productSettings->syncAndWait();
    globalSettings->syncAndWait();
}

bool ProviderPrivate::isEnabled() const
{
    // The user's "off" may be in the store that cannot be read: fail closed.
    if (!globalSettings->reopen()) {
        if (!globalUnreadableReported)
            qCWarning(Log) << "The global settings" << globalSettings->fileName()
                           << "cannot be read; nothing is sent, offered or encouraged until they can";
        globalUnreadableReported = true;
        return false;
    }
    globalUnreadableReported = false;
    // Another process wrote the switch since it was read here.
    if (globalSettings->changedOnDisk())
        globalSettings->syncAndWait();
    return Settings::toBool(globalSettings->watchedValue(), true);
}

int ProviderPrivate::currentApplicationTime() const
{
    return saturatedSum(usageTime, startTime.elapsed() / 1000);
}

void ProviderPrivate::addDataSource(AbstractDataSource *source)
{
    if (!source) {
        qCWarning(Log) << "Refusing to add a null data source";
        return;
    }
    if (dataSources.contains(source)) {
        qCWarning(Log) << "Refusing to add data source" << source->id() << "a second time";
        return;
    }

    handUsageCounters(source, this);
    dataSources.push_back(source);
    dataSourcesById.insert(source->id(), source);

    QSettings *settings = productSettings->reader();
    settings->beginGroup(sourceGroup(source));
    source->load(settings);
    settings->endGroup();

    Q_EMIT q->dataSourcesChanged();
}

QByteArray ProviderPrivate::jsonData(Provider::TelemetryMode mode) const
{
    return Report::build(dataSources, mode).toJson();
}

Provider::TelemetryMode ProviderPrivate::highestTelemetryMode() const
{
    Provider::TelemetryMode highest = Provider::NoTelemetry;
    for (const AbstractDataSource *source : dataSources)
        highest = qMax(highest, source->telemetryMode());
    return highest;
}

QString ProviderPrivate::describeDataSources() const
{
    QString text;
    for (const AbstractDataSource *source : dataSources)
        text += telemetryModeKey(source->telemetryMode()) + QLatin1String(": ") + source->name() + QLatin1Char('\n');
    return text;
}

QUrl ProviderPrivate::submissionUrl() const
{
    return Vantora::submissionUrl(serverUrl, productId);
}

void ProviderPrivate::scheduleNextSubmission(qint64 minTime)
{
    submissionTimer->stop();
    if (!isEnabled())
        return;
    if (submissionInterval <= 0)
        return;
    if (telemetryMode == Provider::NoTelemetry && surveyInterval < 0)
        return;
    if (minTime == 0)
        submitter->resetBackoff();

    qint64 dueIn = 0;
    if (lastSubmitTime.isValid())
        dueIn = now().msecsTo(lastSubmitTime.addDays(submissionInterval));
    submissionTimer->start(qMax(dueIn, minTime));
}

void ProviderPrivate::submit()
{
    if (!isEnabled()) {
        qCWarning(Log) << "Global kill switch is enabled";
        return;
    }
    if (productId.isEmpty()) {
        qCWarning(Log) << "No productId specified!";
        return;
    }
    if (!serverUrl.isValid()) {
        qCWarning(Log) << "No feedback server URL specified!";
        return;
    }
    // A submission in flight is not doubled; its report is made when its probe succeeds.
    submitter->start(submissionUrl(), submissionInterval, [this] { return Report::build(dataSources, telemetryMode); });
}

void ProviderPrivate::submissionSucceeded(const Report &report, const QByteArray &answer)
{
    lastSubmitTime = now();
    productSettings->setValue(Settings::Key::lastSubmission, lastSubmitTime);
    // The record of exactly what the server took, made and written off this thread.
    storage.run([report, time = lastSubmitTime] { AuditLog::write(report.toAuditLogRecord(), time); });
    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->reset(s); });
    productSettings->changed();

    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    offers = QJsonArray();
    nextOffer = 0;
    ++offersGeneration;
    if (object.contains(QLatin1String("surveys")) && surveyInterval >= 0) {
        offers = object.value(QLatin1String("surveys")).toArray();
        qCDebug(Log) << "received" << offers.size() << "surveys";
    }
    examineOffers();
}

void ProviderPrivate::examineOffers()
{
    // The answer may hold a great many offers: the event loop runs between slices of them.
    const qint64 sliceEnd = Clock::current()->coarseMonotonicMSecs() + offerSliceMSecs;
    while (nextOffer < offers.size()) {
        // A handler of surveyAvailable may delete the provider.
        const QPointer<Provider> alive(q);
        if (selectSurvey(SurveyInfo::fromJson(offers.at(nextOffer++).toObject()))) {
            if (!alive)
                return;
            break;
        }
        if (nextOffer < offers.size() && Clock::current()->coarseMonotonicMSecs() >= sliceEnd) {
            QMetaObject::invokeMethod(
                q,
                [this, generation = offersGeneration] {
                    if (generation == offersGeneration)
                        examineOffers();
                },
                Qt::QueuedConnection);
            return;
        }
    }
    offers = QJsonArray();
    scheduleNextSubmission(0);
}

void ProviderPrivate::scheduleEncouragement()
{
    Encouragement::State state;
    state.enabled = isEnabled();
    state.startCount = startCountValue;
    state.applicationTime = currentApplicationTime();
    state.telemetryMode = telemetryMode;
    state.highestMode = highestTelemetryMode();
    state.surveyInterval = surveyInterval;
    encouragement->schedule(state);
}

void ProviderPrivate::emitShowEncouragementMessage()
{
    encouragement->shown(now(), *productSettings, *globalSettings);
    Q_EMIT q->showEncouragementMessage();
}

bool ProviderPrivate::selectSurvey(const SurveyInfo &survey)
{
    qCDebug(Log) << "got survey:" << survey.url() << survey.target();
    // An offer that is no survey is refused whatever the switch says, without reading it.
    if (!survey.isValid() || !isEnabled())
        return false;
    if (!surveys.accepts(survey, surveyInterval, *this))
        return false;
    qCDebug(Log) << "picked survey:" << survey.url();
    Q_EMIT q->surveyAvailable(survey);
    return true;
}

void ProviderPrivate::surveyCompleted(const SurveyInfo &info)
{
    surveys.complete(info, now(), *productSettings, *globalSettings);
}

QVariant ProviderPrivate::sourceValue(const QString &sourceId) const
{
    for (AbstractDataSource *source : dataSources) {
        if (source->id() == sourceId)
            return source->data();
    }
    return QVariant();
}

/*!
    \class Vantora::Provider
    \inmodule MireloCore
    \inheaderfile MireloCore/provider.h
    \ingroup mirelo-core
    \brief The one object an application creates to take part in telemetry and surveys.

    An application creates one Provider, after its QCoreApplication, tells it the
    product identifier and the address of the feedback server, and registers the data
    sources it wants to report. From then on the provider

    \list
    \li remembers the user's choices (the \l telemetryMode and the \l surveyInterval)
        and its own bookkeeping in the settings;
    \li counts application starts and usage time;
    \li submits the report of the chosen telemetry mode to the feedback server once per
        \l submissionInterval, retrying with a growing back-off when that fails;
    \li records every successful submission in the \l{The Audit Log}{audit log};
    \li offers the user at most one survey per answer of the server, and only when its
        target matches this installation (surveyAvailable());
    \li tells the application when the time has come to invite the user to take part
        (showEncouragementMessage()).
    \endlist

    \snippet snippets/provider.cpp configure

    Data sources are handed over with addDataSource(); the provider owns them from then
    on and deletes them when it is destroyed:

    \snippet snippets/provider.cpp sources

    Nothing is sent until the user chooses a telemetry mode: on a fresh installation
    telemetryMode() is \l{Provider::}{NoTelemetry} and surveyInterval() is -1. The
    application's settings page writes the user's choice, for example through a
    FeedbackConfigUiController or the FeedbackConfigDialog:

    \snippet snippets/provider.cpp choice

    The application reacts to the provider's two signals, the encouragement and a survey
    offer:

    \snippet snippets/provider.cpp signals

    The \e encouragement is the word of this reference, as of the members that configure
    it, for the moment when the user is to be invited to take part, and for the message the
    application then shows, such as a NotificationPopup: the provider emits
    showEncouragementMessage() once the thresholds applicationStartsUntilEncouragement and
    applicationUsageTimeUntilEncouragement are met and encouragementDelay has passed, and
    repeats it as encouragementInterval says.

    \section1 Settings

    The provider keeps the user's choices and its bookkeeping in two settings stores,
    opened by organization and application name in the native format and user scope:

    \list
    \li The product settings, one store per product identifier: the organization is the
        application's organization name (or its organization domain, or else
        "Unknown Organization"), the application is "Mirelo." followed by the product
        identifier. They hold, in the group \c Mirelo, the telemetry mode
        (\c StatisticsCollectionMode, by its key text), the survey interval, the time of
        the last submission, survey and encouragement, the completed surveys, the start
        count and the usage time; and, in a group \c Source- followed by its
        identifier, the state of each data source.
    \li The global settings, shared by every application on the machine that uses
        Mirelo: organization "Nordra", application "Mirelo". They hold the global
        switch (\l enabled) and the times of the last survey and the last encouragement in
        any application, so that users are not asked too often.
    \endlist

    The stores are read once and kept open while the provider lives; changes are
    written together after each pass of the event loop, on one storage thread that
    serves every provider of the process, so that file locks and disk syncs never hold
    up the user interface. What is left is written when the provider is deleted, and
    when the process ends by returning from \c main() or by \c exit(). Usage time
    and the sources' state are stored when the application quits (store()). Another
    process of the same product may write the same stores meanwhile: the start count,
    the usage time (by the larger value) and the times of the last survey and
    encouragement (by the later one) are merged with what it wrote. Mirelo reads no
    environment variables and no configuration files of its own.

    \section1 Threads

    The provider, its data sources and its timers belong to the thread that created
    the provider, which has to be the GUI thread: several sources read GUI state, and
    OpenGLInfoSource creates an OpenGL context. Nothing happens before the event loop
    runs; network replies arrive through it, and the provider never blocks it.

    \sa AbstractDataSource, {Getting Started}, {Telemetry Modes and What Each Sends},
        {Surveys and Targets}
*/

/*!
    \enum Vantora::Provider::TelemetryMode

    How much the user shares. The modes are ordered: a higher value shares more, and a
    data source is reported when the chosen mode is at least the source's own
    AbstractDataSource::telemetryMode(). In the settings and in the audit log a mode is
    written by its key text, such as "BasicUsageStatistics".

    \value NoTelemetry No data source is reported. The provider still asks the server
           for survey offers, with an empty report, while the user takes part in surveys.
    \value BasicSystemInformation Basic facts about the system and the application, such
           as the application's version and the operating system.
    \value BasicUsageStatistics Adds basic usage counts: how often and how long the
           application is used.
    \value DetailedSystemInformation Adds detailed facts about the system, such as the
           CPU, the screens and the OpenGL stack.
    \value DetailedUsageStatistics Everything, including how individual features are
           used.

    \sa {Telemetry Modes and What Each Sends}
*/

/*!
    \property Vantora::Provider::enabled
    \brief the global switch for every application on the machine that uses Mirelo.

    While it is \c false, nothing is submitted, no survey is offered and no encouragement is
    shown, in this application and in every other one. The value lives in the global
    settings and is read afresh on every check, so a change made by another application
    takes effect at the next submission or survey. While the global settings cannot be
    read at all, the switch reads as \c false, and a warning says so.

    The default is \c true.
*/

/*!
    \property Vantora::Provider::surveyInterval
    \brief the least number of days between two surveys; negative for no surveys.

    This is the user's choice, written to the product settings at once. With 0 every
    survey that the server offers and that matches this installation is passed on;
    with a positive value a survey is offered only when the last survey completed in any
    application using Mirelo is at least that many days ago. A negative value, the
    default -1, means the user takes part in no surveys.

    \sa surveyAvailable(), FeedbackConfigUiController::surveyIndexToInterval()
*/

/*!
    \property Vantora::Provider::telemetryMode
    \brief how much the user shares.

    This is the user's choice, written to the product settings at once by its key text.
    The report sent to the server carries every active data source whose own telemetry
    mode is at most this one. The default is \l{Provider::}{NoTelemetry}; a stored text
    that names no mode reads as \l{Provider::}{NoTelemetry} too.

    Changing it recomputes the submission schedule and clears a running back-off.

    \sa TelemetryMode, {Telemetry Modes and What Each Sends}
*/

/*!
    \property Vantora::Provider::productIdentifier
    \brief the identifier of the product, as the feedback server knows it.

    Reports are sent to the server under this identifier, and it names the product
    settings. The default is formed from the application's
    organization domain, reversed, and its application name: the domain \c example.org
    and the application name \c editor give \c org.example.editor.

    Setting another identifier loads that product's settings and counts one application
    start for it. The provider has already read the default product's settings and
    counted a start there when it was created; set the identifier right after creating
    the provider, so that nothing else happens under the default one.

    This property is configuration of the application and is not stored.
*/

/*!
    \property Vantora::Provider::feedbackServer
    \brief the address of the feedback server.

    The provider sends its requests to this address's path extended by
    \c{receiver/submit/} and the product identifier; scheme, host, port and query are
    kept. With the address \c{https://feedback.example.org/fb} and the product
    \c org.example.editor the probe goes to
    \c{https://feedback.example.org/fb/receiver/submit/org.example.editor}. Only
    \c http and \c https addresses are used. While the address is empty nothing is sent.

    This property is configuration of the application and is not stored.

    \sa {The Feedback Server's HTTP Exchange}
*/

/*!
    \property Vantora::Provider::submissionInterval
    \brief the number of days between two submissions.

    The next submission is due this many days after the last successful one, and at once
    when the product has never submitted. With 0 or a negative value, the default -1,
    the provider never submits by itself; submit() still does.

    No submission is scheduled while the user takes part in nothing (telemetry mode
    \l{Provider::}{NoTelemetry} and a negative survey interval), nor while the global
    switch is off.

    This property is configuration of the application and is not stored.
*/

/*!
    \property Vantora::Provider::applicationStartsUntilEncouragement
    \brief the number of application starts before the user is invited to take part.

    Negative, the default -1, for no start threshold. The encouragement
    (showEncouragementMessage()) comes once the product was started at least this
    often and, if applicationUsageTimeUntilEncouragement is positive, used for that long.
    With both thresholds negative the user is never invited.

    This property is configuration of the application and is not stored.

    \sa encouragementDelay, encouragementInterval
*/

/*!
    \property Vantora::Provider::applicationUsageTimeUntilEncouragement
    \brief the seconds of usage before the user is invited to take part.

    0 or negative, the default -1, for no usage threshold. The remaining time is waited
    for while the application runs; an application that quits earlier carries the usage
    time over to its next start.

    This property is configuration of the application and is not stored.

    \sa applicationStartsUntilEncouragement, showEncouragementMessage()
*/

/*!
    \property Vantora::Provider::encouragementDelay
    \brief the seconds to wait, once the thresholds are met, before the encouragement.

    So that the encouragement does not appear right as the application starts. A negative
    value is stored as 0. The default is 300 seconds.

    This property is configuration of the application and is not stored.
*/

/*!
    \property Vantora::Provider::encouragementInterval
    \brief the days after which an encouragement is repeated; 0 or negative to show it once.

    An encouragement is repeated only for users who still take part in nothing (telemetry
    mode \l{Provider::}{NoTelemetry} and no surveys), and only when this many days have
    passed since the last encouragement shown by any application using Mirelo. The default
    is -1.

    This property is configuration of the application and is not stored.
*/

/*!
    \property Vantora::Provider::describeDataSources
    \brief a plain-text list of the registered data sources.

    One line per source, in the order of registration: the key text of the source's
    telemetry mode, a colon and a space, and the source's name, such as
    "BasicUsageStatistics: Usage time". Empty while no source is registered.

    \snippet snippets/provider.cpp describe

    \sa dataSources()
*/

/*!
    Creates a provider with the given \a parent.

    A QCoreApplication (or a QGuiApplication or QApplication) must exist already. The
    provider connects to the application's aboutToQuit signal to store() its state.
*/

Provider::Provider(QObject *parent)
    : QObject(parent)
    , d(new ProviderPrivate(this))
{
    qRegisterMetaType<Provider::TelemetryMode>();
    qRegisterMetaType<SurveyInfo>();
    connect(d->submissionTimer, &LongTimer::timeout, this, &Provider::submit);
    connect(d->encouragement, &Encouragement::due, this, [this] { d->emitShowEncouragementMessage(); });
    connect(d->submitter, &Submitter::succeeded, this,
            [this](const Report &report, const QByteArray &answer) { d->submissionSucceeded(report, answer); });
    connect(d->submitter, &Submitter::failed, this,
            [this](int retryMinutes) { d->scheduleNextSubmission(retryMinutes * minuteMSecs); });
    d->startTime.start();

    // The loop has ended: no sync posted from here would run, and a process may end
    // without deleting its provider.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        store();
        d->syncAndWait();
    });

    d->productId = defaultProductIdentifier();
    d->openProduct();
    d->scheduleEncouragement();
    d->scheduleNextSubmission(0);
}

/*!
    Destroys the provider and every data source registered with it. Changes not yet
    written to the settings are written first.
*/

Provider::~Provider()
{
    delete d;
}

bool Provider::isEnabled() const
{
    return d->isEnabled();
}

void Provider::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    d->globalSettings->setValue(Settings::Key::enabled, enabled);
    Q_EMIT enabledChanged();
}

int Provider::surveyInterval() const
{
    return d->surveyInterval;
}

void Provider::setSurveyInterval(int days)
{
    if (d->surveyInterval == days)
        return;
    d->surveyInterval = days;
    d->productSettings->setValue(Settings::Key::surveyInterval, days);
    d->scheduleNextSubmission(0);
    d->scheduleEncouragement();
    Q_EMIT surveyIntervalChanged();
}

Provider::TelemetryMode Provider::telemetryMode() const
{
    return d->telemetryMode;
}

void Provider::setTelemetryMode(TelemetryMode mode)
{
    if (d->telemetryMode == mode)
        return;
    d->telemetryMode = mode;
    d->productSettings->setValue(Settings::Key::telemetryMode, telemetryModeKey(mode));
    d->scheduleNextSubmission(0);
    d->scheduleEncouragement();
    Q_EMIT telemetryModeChanged();
}

QString Provider::productIdentifier() const
{
    return d->productId;
}

void Provider::setProductIdentifier(const QString &productId)
{
    if (d->productId == productId)
        return;
    d->productId = productId;
    d->openProduct();
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
    d->scheduleNextSubmission(0);
}

QUrl Provider::feedbackServer() const
{
    return d->serverUrl;
}

void Provider::setFeedbackServer(const QUrl &url)
{
    if (d->serverUrl == url)
        return;
    d->serverUrl = url;
    Q_EMIT providerSettingsChanged();
}

int Provider::submissionInterval() const
{
    return d->submissionInterval;
}

void Provider::setSubmissionInterval(int days)
{
    if (d->submissionInterval == days)
        return;
    d->submissionInterval = days;
    Q_EMIT providerSettingsChanged();
    d->scheduleNextSubmission(0);
}

int Provider::applicationStartsUntilEncouragement() const
{
    return d->encouragement->startsUntil();
}

void Provider::setApplicationStartsUntilEncouragement(int starts)
{
    if (!d->encouragement->setStartsUntil(starts))
        return;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::applicationUsageTimeUntilEncouragement() const
{
    return d->encouragement->usageTimeUntil();
}

void Provider::setApplicationUsageTimeUntilEncouragement(int seconds)
{
    if (!d->encouragement->setUsageTimeUntil(seconds))
        return;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementDelay() const
{
    return d->encouragement->delay();
}

void Provider::setEncouragementDelay(int seconds)
{
    if (!d->encouragement->setDelay(seconds))
        return;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementInterval() const
{
    return d->encouragement->interval();
}

void Provider::setEncouragementInterval(int days)
{
    if (!d->encouragement->setInterval(days))
        return;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

QString Provider::describeDataSources() const
{
    return d->describeDataSources();
}

/*!
    Registers \a source and takes ownership of it: the provider deletes it when it is
    destroyed, and the application must not delete it itself.

    The source's state is loaded at once from its group in the product settings (its
    active flag and whatever the source keeps, see AbstractDataSource::load()). A source
    is reported only while it has an identifier and a description; a later registration
    under an existing identifier takes that identifier's place in the report and in
    dataSource(). A source object is registered at most once.

    Emits dataSourcesChanged().
*/

void Provider::addDataSource(AbstractDataSource *source)
{
    d->addDataSource(source);
}

/*!
    Returns every registered data source, in the order of registration.
*/

QList<AbstractDataSource *> Provider::dataSources() const
{
    return d->dataSources;
}

/*!
    Returns the data source registered, last, under the identifier \a id, or \c nullptr
    if there is none.
*/

AbstractDataSource *Provider::dataSource(const QString &id) const
{
    return d->dataSourcesById.value(id);
}

/*!
    Restores the user's choices to those of a fresh installation: telemetry mode
    \l{Provider::}{NoTelemetry} and no surveys (a survey interval of -1).
*/

void Provider::restoreDefaults()
{
    setTelemetryMode(NoTelemetry);
    setSurveyInterval(-1);
}

/*!
    Starts a submission now, whatever the schedule says.

    Nothing is sent while the global switch is off, or without a product identifier or
    a valid feedback server address; a warning names the reason. Otherwise the provider
    probes the server and then posts the report of the current telemetry mode (see
    \l{The Feedback Server's HTTP Exchange}). Only one submission runs at a time. The
    submission timer calls this slot when a submission is due.

    On success the provider records the time, writes the audit log, lets every source
    start a new period (AbstractDataSource::reset()) and looks at the server's survey
    offers. After a failure it tries again in 2, 4, 8 and more minutes, but never later
    than one submission interval.
*/

void Provider::submit()
{
    d->submit();
}

/*!
    Records that the user took the survey \a info.

    The survey is never offered again, and its time counts as the last survey, in this
    product's settings and in the global settings, so that no application using Mirelo
    offers another survey within the user's survey interval.

    \sa surveyAvailable()
*/

void Provider::surveyCompleted(const SurveyInfo &info)
{
    d->surveyCompleted(info);
}

/*!
    Reads the user's choices, the bookkeeping and every data source's state from the
    settings again, including what other processes wrote meanwhile.

    The provider loads by itself when it is created and when the product identifier
    changes; this slot is for applications that let another program change the settings.
    It does not reschedule anything.
*/

void Provider::load()
{
    // What other processes wrote since the stores were read counts too.
    d->syncAndWait();
    d->load();
}

/*!
    Writes the usage time and every data source's state (AbstractDataSource::store()) to
    the product settings.

    Runs by itself when the application emits aboutToQuit. Usage time is merged with
    what another process of the same product may have stored meanwhile, by taking the
    larger total.
*/

void Provider::store()
{
    d->store();
}

QByteArray Provider::jsonData(TelemetryMode mode)
{
    return d->jsonData(mode);
}

bool Provider::selectSurvey(const SurveyInfo &survey)
{
    return d->selectSurvey(survey);
}

/*!
    \fn void Vantora::Provider::surveyAvailable(const Vantora::SurveyInfo &survey)

    A survey was selected for the user from the server's answer: \a survey has a valid
    address, the user has not completed it, the survey interval allows another survey
    and its target matches this installation. At most one survey is announced per
    answer.

    The application, or a NotificationPopup, offers the survey; once the user took it,
    call surveyCompleted(). A survey that is not completed may be announced again from a
    later answer.

    \sa {Surveys and Targets}
*/

/*!
    \fn void Vantora::Provider::showEncouragementMessage()

    The time has come to invite the user to take part: the thresholds
    applicationStartsUntilEncouragement and applicationUsageTimeUntilEncouragement
    are met and encouragementDelay has passed. The user is not invited while they
    already share everything the registered sources can report and take part in every
    survey, and an encouragement is repeated only as encouragementInterval says.

    A NotificationPopup shows the encouragement; an application can show its own.
*/

/*!
    \fn void Vantora::Provider::surveyIntervalChanged()

    The user's survey interval changed.
*/

/*!
    \fn void Vantora::Provider::telemetryModeChanged()

    The user's telemetry mode changed.
*/

/*!
    \fn void Vantora::Provider::providerSettingsChanged()

    One of the application's settings changed: the product identifier, the feedback
    server, the submission interval or one of the encouragement settings.
*/

/*!
    \fn void Vantora::Provider::enabledChanged()

    The global switch was changed through setEnabled().
*/

/*!
    \fn void Vantora::Provider::dataSourcesChanged()

    A data source was registered.
*/
