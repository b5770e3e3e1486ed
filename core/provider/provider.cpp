// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/provider.h>

#include "provider_p.h"

#include "common/auditlog_p.h"
#include "common/logging_p.h"
#include "common/settings_p.h"
#include "common/telemetrymode_p.h"
#include "sources/abstractdatasource_p.h"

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

QString mireloKey(const QString &key)
{
    return Settings::group + QLatin1Char('/') + key;
}

} // namespace

ProviderPrivate::ProviderPrivate(Provider *qq)
    : q(qq)
    , globalStore(std::make_unique<SettingsStore>(&Settings::global, &writer, mireloKey(Settings::Key::enabled)))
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
    if (productStore) {
        // One left store is kept until its sync has run; an earlier one has had its pass.
        leftStores.clear();
        leftStores.push_back(std::move(productStore));
    }
    productStore = std::make_unique<SettingsStore>(Settings::productOpener(productId), &writer);
    load();
    startCountValue = saturatedSum(startCountValue, 1);
    // Counted on the storage thread from the stored value, so that a start counted by
    // another process in between is kept.
    productStore->modify(Settings::Key::startCount, [](const QVariant &stored) {
        bool ok = false;
        const int count = stored.toInt(&ok);
        return QVariant(saturatedSum(ok ? qMax(0, count) : 0, 1));
    });
    // The new product's start is the one the application waits to see written.
    if (!leftStores.empty())
        leftStores.back()->syncAfterWhatIsQueued();
}

void ProviderPrivate::load()
{
    const QSettings &product = *productStore->settings();
    const QSettings &global = *globalStore->settings();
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
    usageTime = qMax(usageTime, Settings::readInt(*productStore->settings(), mireloKey(Settings::Key::usageTime), 0));
    usageTime = saturatedSum(usageTime, startTime.elapsed() / 1000);
    startTime.restart();
    productStore->setValue(Settings::Key::usageTime, usageTime);
    forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->store(s); });
    productStore->changed();
}

void ProviderPrivate::syncAndWait()
{
    for (const auto &store : leftStores)
        store->syncAndWait();
    productStore->syncAndWait();
    globalStore->syncAndWait();
}

void ProviderPrivate::handOverWrites()
{
    for (const auto &store : leftStores)
        store->handOverWrites();
    productStore->handOverWrites();
    globalStore->handOverWrites();
}

bool ProviderPrivate::isEnabled() const
{
    // The user's "off" may be in the store that cannot be read: fail closed.
    if (!globalStore->reopen()) {
        if (!globalUnreadableReported)
            qCWarning(Log) << "The global settings" << globalStore->fileName()
                           << "cannot be read; nothing is sent, offered or encouraged until they can";
        globalUnreadableReported = true;
        return false;
    }
    globalUnreadableReported = false;
    // Another process wrote the switch since it was read here.
    if (globalStore->changedOnDisk())
        globalStore->syncAndWait();
    return Settings::toBool(globalStore->watchedValue(), true);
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

    AbstractDataSourcePrivate::get(source)->setCounters(this);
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
    QUrl url = serverUrl;
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QLatin1String("receiver/submit/") + productId, QUrl::DecodedMode);
    return url;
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
    productStore->setValue(Settings::Key::lastSubmission, lastSubmitTime);
    // The record of exactly what the server took, made and written off this thread.
    writer.run([report, time = lastSubmitTime] { AuditLog::write(report.toAuditLogRecord(), time); });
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
    encouragement->shown(now(), *productStore, *globalStore);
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
    surveys.complete(info, now(), *productStore, *globalStore);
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
    d->globalStore->setValue(Settings::Key::enabled, enabled);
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
    d->productStore->setValue(Settings::Key::surveyInterval, days);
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
    d->productStore->setValue(Settings::Key::telemetryMode, telemetryModeKey(mode));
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

void Provider::addDataSource(AbstractDataSource *source)
{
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
    d->submit();
}

void Provider::surveyCompleted(const SurveyInfo &info)
{
    d->surveyCompleted(info);
}

void Provider::load()
{
    // What other processes wrote since the stores were read counts too.
    d->syncAndWait();
    d->load();
}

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
