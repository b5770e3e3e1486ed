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

// An invalid date-time is earlier than every valid one and equal to another invalid one.
bool isLaterOrEqual(const QDateTime &candidate, const QDateTime &reference)
{
    if (!reference.isValid())
        return true;
    return candidate.isValid() && candidate >= reference;
}

void clampToNow(QDateTime &time, const QDateTime &now)
{
    if (time.isValid() && time > now)
        time = now;
}

} // namespace

ProviderPrivate::ProviderPrivate(Provider *qq)
    : q(qq)
    , submissionTimer(new LongTimer(qq))
    , submitter(new Submitter(qq))
    , encouragement(new Encouragement(qq))
{}

ProviderPrivate::~ProviderPrivate()
{
    qDeleteAll(dataSources);
}

SettingsStore *ProviderPrivate::global()
{
    if (!globalStore)
        globalStore = std::make_unique<SettingsStore>(&Settings::global, &writer);
    return globalStore.get();
}

void ProviderPrivate::ensureLoaded()
{
    if (productStore)
        return;
    openProduct();
    scheduleEncouragement();
    scheduleNextSubmission(0);
}

void ProviderPrivate::openProduct()
{
    const QString id = productId;
    productStore = std::make_unique<SettingsStore>([id] { return Settings::product(id); }, &writer);
    load();
    startCountValue = saturatedSum(startCountValue, 1);
    startCountUnwritten = true;
}

void ProviderPrivate::writeStartCount()
{
    if (!startCountUnwritten)
        return;
    startCountUnwritten = false;
    writeProductValue(Settings::Key::startCount, startCountValue);
}

void ProviderPrivate::load()
{
    QSettings *settings = productStore->settings();
    settings->beginGroup(Settings::group);
    lastSubmitTime = Settings::readDateTime(*settings, Settings::Key::lastSubmission);
    telemetryMode = storedTelemetryMode(settings->value(Settings::Key::telemetryMode).toString());
    surveyInterval = Settings::readInt(*settings, Settings::Key::surveyInterval, -1);
    surveys.lastSurveyTime = Settings::readDateTime(*settings, Settings::Key::lastSurvey);
    surveys.completedSurveys = settings->value(Settings::Key::completedSurveys).toStringList();
    startCountValue = qMax(0, Settings::readInt(*settings, Settings::Key::startCount, 0));
    usageTime = qMax(0, Settings::readInt(*settings, Settings::Key::usageTime, 0));
    encouragement->lastTime = Settings::readDateTime(*settings, Settings::Key::lastEncouragement);
    settings->endGroup();

    const QDateTime current = now();
    clampToNow(lastSubmitTime, current);
    clampToNow(surveys.lastSurveyTime, current);
    clampToNow(encouragement->lastTime, current);

    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->load(s); });

    QSettings *global = this->global()->settings();
    global->beginGroup(Settings::group);
    const QDateTime globalLastSurvey = Settings::readDateTime(*global, Settings::Key::lastSurvey);
    if (isLaterOrEqual(globalLastSurvey, surveys.lastSurveyTime))
        surveys.lastSurveyTime = globalLastSurvey;
    const QDateTime globalLastEncouragement = Settings::readDateTime(*global, Settings::Key::lastEncouragement);
    if (isLaterOrEqual(globalLastEncouragement, encouragement->lastTime))
        encouragement->lastTime = globalLastEncouragement;
    global->endGroup();
}

void ProviderPrivate::store()
{
    QSettings *settings = productStore->settings();
    settings->beginGroup(Settings::group);
    usageTime = qMax(usageTime, Settings::readInt(*settings, Settings::Key::usageTime, 0));
    usageTime = saturatedSum(usageTime, startTime.elapsed() / 1000);
    settings->setValue(Settings::Key::usageTime, usageTime);
    startTime.restart();
    settings->endGroup();

    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->store(s); });
    productStore->changed();
}

void ProviderPrivate::syncNow()
{
    if (productStore)
        productStore->syncNow();
    if (globalStore)
        globalStore->syncNow();
}

void ProviderPrivate::writeProductValue(const QString &key, const QVariant &value)
{
    productStore->setValue(key, value);
}

void ProviderPrivate::writeGlobalValue(const QString &key, const QVariant &value)
{
    global()->setValue(key, value);
}

bool ProviderPrivate::isEnabled()
{
    // The user's "off" may be in the store that cannot be read: fail closed.
    if (!global()->reopen()) {
        if (!globalUnreadableReported)
            qCWarning(Log) << "The global settings" << global()->settings()->fileName()
                           << "cannot be read; nothing is sent, offered or encouraged until they can";
        globalUnreadableReported = true;
        return false;
    }
    globalUnreadableReported = false;
    QSettings *settings = global()->settings();
    settings->beginGroup(Settings::group);
    const bool enabled = Settings::readBool(*settings, Settings::Key::enabled, true);
    settings->endGroup();
    return enabled;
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

    QSettings *settings = productStore->settings();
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
    // Another application may have turned everything off since the store was read.
    global()->refresh();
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
    submitter->start(submissionUrl(), submissionInterval, [this] {
        pendingReport = Report::build(dataSources, telemetryMode);
        return pendingReport.toJson();
    });
}

void ProviderPrivate::submissionSucceeded(const QByteArray &answer)
{
    lastSubmitTime = now();
    writeProductValue(Settings::Key::lastSubmission, lastSubmitTime);
    // The record of exactly what the server took, made and written off this thread.
    writer.run([report = std::exchange(pendingReport, Report()), time = lastSubmitTime] {
        AuditLog::write(report.toAuditLogRecord(), time);
    });
    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->reset(s); });
    productStore->changed();

    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    if (object.contains(QLatin1String("surveys")) && surveyInterval >= 0) {
        const QJsonArray offers = object.value(QLatin1String("surveys")).toArray();
        qCDebug(Log) << "received" << offers.size() << "surveys";
        // A handler of surveyAvailable may delete the provider.
        const QPointer<Provider> alive(q);
        for (const QJsonValue &offer : offers) {
            if (selectSurvey(SurveyInfo::fromJson(offer.toObject())))
                break;
        }
        if (!alive)
            return;
    }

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
    encouragement->lastTime = now();
    writeProductValue(Settings::Key::lastEncouragement, encouragement->lastTime);
    writeGlobalValue(Settings::Key::lastEncouragement, encouragement->lastTime);
    Q_EMIT q->showEncouragementMessage();
}

bool ProviderPrivate::selectSurvey(const SurveyInfo &survey)
{
    qCDebug(Log) << "got survey:" << survey.url() << survey.target();
    if (!isEnabled())
        return false;
    if (!surveys.accepts(survey, surveyInterval, *this))
        return false;
    qCDebug(Log) << "picked survey:" << survey.url();
    Q_EMIT q->surveyAvailable(survey);
    return true;
}

void ProviderPrivate::surveyCompleted(const SurveyInfo &info)
{
    surveys.complete(info, now());
    QSettings *settings = productStore->settings();
    settings->beginGroup(Settings::group);
    settings->setValue(Settings::Key::lastSurvey, surveys.lastSurveyTime);
    settings->setValue(Settings::Key::completedSurveys, surveys.completedSurveys);
    settings->endGroup();
    productStore->changed();
    writeGlobalValue(Settings::Key::lastSurvey, surveys.lastSurveyTime);
}

QVariant ProviderPrivate::sourceValue(const QString &sourceId) const
{
    for (AbstractDataSource *source : dataSources) {
        if (source->id() == sourceId)
            return source->data();
    }
    return QVariant();
}

Provider::Provider(QObject *parent)
    : QObject(parent)
    , d(new ProviderPrivate(this))
{
    qRegisterMetaType<Provider::TelemetryMode>();
    qRegisterMetaType<SurveyInfo>();
    connect(d->submissionTimer, &LongTimer::timeout, this, &Provider::submit);
    connect(d->encouragement, &Encouragement::due, this, [this] { d->emitShowEncouragementMessage(); });
    connect(d->submitter, &Submitter::succeeded, this,
            [this](const QByteArray &answer) { d->submissionSucceeded(answer); });
    connect(d->submitter, &Submitter::failed, this,
            [this](int retryMinutes) { d->scheduleNextSubmission(retryMinutes * minuteMSecs); });
    d->startTime.start();

    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        store();
        d->syncNow();
    });

    // The default product is loaded when first needed, at the latest on the first
    // event-loop pass: an application that names its own product right away neither
    // reads the default one nor counts a start for it.
    d->productId = defaultProductIdentifier();
    QMetaObject::invokeMethod(
        this,
        [this] {
            d->ensureLoaded();
            d->writeStartCount();
        },
        Qt::QueuedConnection);
}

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
    d->writeGlobalValue(Settings::Key::enabled, enabled);
    Q_EMIT enabledChanged();
}

int Provider::surveyInterval() const
{
    d->ensureLoaded();
    return d->surveyInterval;
}

void Provider::setSurveyInterval(int days)
{
    d->ensureLoaded();
    if (d->surveyInterval == days)
        return;
    d->surveyInterval = days;
    d->writeProductValue(Settings::Key::surveyInterval, days);
    d->scheduleNextSubmission(0);
    d->scheduleEncouragement();
    Q_EMIT surveyIntervalChanged();
}

Provider::TelemetryMode Provider::telemetryMode() const
{
    d->ensureLoaded();
    return d->telemetryMode;
}

void Provider::setTelemetryMode(TelemetryMode mode)
{
    d->ensureLoaded();
    if (d->telemetryMode == mode)
        return;
    d->telemetryMode = mode;
    d->writeProductValue(Settings::Key::telemetryMode, telemetryModeKey(mode));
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
    if (d->productId == productId) {
        d->ensureLoaded();
        d->writeStartCount();
        return;
    }
    d->productId = productId;
    d->openProduct();
    d->writeStartCount();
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
    d->ensureLoaded();
    if (d->submissionInterval == days)
        return;
    d->submissionInterval = days;
    Q_EMIT providerSettingsChanged();
    d->scheduleNextSubmission(0);
}

int Provider::applicationStartsUntilEncouragement() const
{
    return d->encouragement->startsUntil;
}

void Provider::setApplicationStartsUntilEncouragement(int starts)
{
    d->ensureLoaded();
    if (d->encouragement->startsUntil == starts)
        return;
    d->encouragement->startsUntil = starts;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::applicationUsageTimeUntilEncouragement() const
{
    return d->encouragement->usageTimeUntil;
}

void Provider::setApplicationUsageTimeUntilEncouragement(int seconds)
{
    d->ensureLoaded();
    if (d->encouragement->usageTimeUntil == seconds)
        return;
    d->encouragement->usageTimeUntil = seconds;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementDelay() const
{
    return d->encouragement->delaySeconds;
}

void Provider::setEncouragementDelay(int seconds)
{
    d->ensureLoaded();
    if (d->encouragement->delaySeconds == seconds)
        return;
    d->encouragement->delaySeconds = qMax(0, seconds);
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementInterval() const
{
    return d->encouragement->intervalDays;
}

void Provider::setEncouragementInterval(int days)
{
    d->ensureLoaded();
    if (d->encouragement->intervalDays == days)
        return;
    d->encouragement->intervalDays = days;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

QString Provider::describeDataSources() const
{
    return d->describeDataSources();
}

void Provider::addDataSource(AbstractDataSource *source)
{
    d->ensureLoaded();
    d->addDataSource(source);
}

QList<AbstractDataSource *> Provider::dataSources() const
{
    return d->dataSources;
}

AbstractDataSource *Provider::dataSource(const QString &id) const
{
    return d->dataSourcesById.value(id);
}

void Provider::restoreDefaults()
{
    setTelemetryMode(NoTelemetry);
    setSurveyInterval(-1);
}

void Provider::submit()
{
    d->ensureLoaded();
    d->submit();
}

void Provider::surveyCompleted(const SurveyInfo &info)
{
    d->ensureLoaded();
    d->surveyCompleted(info);
}

void Provider::load()
{
    d->ensureLoaded();
    // What other processes wrote since the stores were read counts too.
    d->productStore->refresh();
    d->global()->refresh();
    d->load();
}

void Provider::store()
{
    d->ensureLoaded();
    d->store();
}

QByteArray Provider::jsonData(TelemetryMode mode)
{
    d->ensureLoaded();
    return d->jsonData(mode);
}

bool Provider::selectSurvey(const SurveyInfo &survey)
{
    d->ensureLoaded();
    return d->selectSurvey(survey);
}
