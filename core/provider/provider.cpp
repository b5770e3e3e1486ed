#include <MireloCore/provider.h>

#include "common/logging_p.h"
#include "provider_p.h"
#include "common/settings_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>

#include <algorithm>
#include <limits>

using namespace Vantora;

namespace {

QString defaultProductIdentifier()
{
    QStringList parts = QCoreApplication::organizationDomain().split(QLatin1Char('.'));
    std::reverse(parts.begin(), parts.end());
    QString id = parts.join(QLatin1Char('.'));
    if (!id.isEmpty())
        id += QLatin1Char('.');
    return id + QCoreApplication::applicationName();
}

// Only a key text itself: QMetaEnum::keyToValue() also takes scoped names and stops at a NUL.
Provider::TelemetryMode telemetryModeFromKey(const QString &key)
{
    const QMetaEnum modes = QMetaEnum::fromType<Provider::TelemetryMode>();
    for (int i = 0; i < modes.keyCount(); ++i) {
        if (key == QLatin1String(modes.key(i)))
            return Provider::TelemetryMode(modes.value(i));
    }
    return Provider::NoTelemetry;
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

QString Vantora::telemetryModeKey(Provider::TelemetryMode mode)
{
    return QString::fromLatin1(QMetaEnum::fromType<Provider::TelemetryMode>().valueToKey(mode));
}

ProviderPrivate::ProviderPrivate(Provider *qq)
    : q(qq)
    , submissionTimer(new LongTimer(qq))
    , encouragementTimer(new LongTimer(qq))
{
}

ProviderPrivate::~ProviderPrivate()
{
    qDeleteAll(dataSources);
}

std::unique_ptr<QSettings> ProviderPrivate::productSettings() const
{
    return Settings::product(productId);
}

void ProviderPrivate::writeProductValue(const QString &key, const QVariant &value) const
{
    Settings::writeValue(productSettings(), key, value);
}

void ProviderPrivate::writeGlobalValue(const QString &key, const QVariant &value)
{
    Settings::writeValue(Settings::global(), key, value);
}

void ProviderPrivate::load()
{
    auto settings = productSettings();
    settings->beginGroup(Settings::group);
    lastSubmitTime = Settings::readDateTime(*settings, Settings::Key::lastSubmission);
    telemetryMode = telemetryModeFromKey(settings->value(Settings::Key::telemetryMode).toString());
    surveyInterval = Settings::readInt(*settings, Settings::Key::surveyInterval, -1);
    lastSurveyTime = Settings::readDateTime(*settings, Settings::Key::lastSurvey);
    completedSurveys = settings->value(Settings::Key::completedSurveys).toStringList();
    startCount = qMax(0, Settings::readInt(*settings, Settings::Key::startCount, 0));
    usageTime = qMax(0, Settings::readInt(*settings, Settings::Key::usageTime, 0));
    lastEncouragementTime = Settings::readDateTime(*settings, Settings::Key::lastEncouragement);
    settings->endGroup();

    const QDateTime current = now();
    clampToNow(lastSubmitTime, current);
    clampToNow(lastSurveyTime, current);
    clampToNow(lastEncouragementTime, current);

    forEachSourceGroup(settings.get(), [](AbstractDataSource *source, QSettings *s) { source->load(s); });
    settings.reset();

    auto global = Settings::global();
    global->beginGroup(Settings::group);
    const QDateTime globalLastSurvey = Settings::readDateTime(*global, Settings::Key::lastSurvey);
    if (isLaterOrEqual(globalLastSurvey, lastSurveyTime))
        lastSurveyTime = globalLastSurvey;
    const QDateTime globalLastEncouragement = Settings::readDateTime(*global, Settings::Key::lastEncouragement);
    if (isLaterOrEqual(globalLastEncouragement, lastEncouragementTime))
        lastEncouragementTime = globalLastEncouragement;
}

void ProviderPrivate::store()
{
    auto settings = productSettings();
    settings->beginGroup(Settings::group);
    usageTime = qMax(usageTime, Settings::readInt(*settings, Settings::Key::usageTime, 0));
    usageTime = saturatedSum(usageTime, startTime.elapsed() / 1000);
    settings->setValue(Settings::Key::usageTime, usageTime);
    startTime.restart();
    settings->endGroup();

    forEachSourceGroup(settings.get(), [](AbstractDataSource *source, QSettings *s) { source->store(s); });
}

int ProviderPrivate::currentApplicationTime() const
{
    return saturatedSum(usageTime, startTime.elapsed() / 1000);
}

Provider::Provider(QObject *parent)
    : QObject(parent)
    , d(new ProviderPrivate(this))
{
    qRegisterMetaType<Provider::TelemetryMode>();
    qRegisterMetaType<SurveyInfo>();
    connect(d->submissionTimer, &LongTimer::timeout, this, &Provider::submit);
    connect(d->encouragementTimer, &LongTimer::timeout, this, [this] { d->emitShowEncouragementMessage(); });
    d->startTime.start();

    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Provider::store);

    setProductIdentifier(defaultProductIdentifier());
}

Provider::~Provider()
{
    delete d;
}

bool Provider::isEnabled() const
{
    auto settings = Settings::global();
    settings->beginGroup(Settings::group);
    return Settings::readBool(*settings, Settings::Key::enabled, true);
}

void Provider::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    ProviderPrivate::writeGlobalValue(Settings::Key::enabled, enabled);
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
    d->writeProductValue(Settings::Key::surveyInterval, days);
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
    if (d->productId == productId)
        return;
    d->productId = productId;
    d->load();
    d->startCount = saturatedSum(d->startCount, 1);
    d->writeProductValue(Settings::Key::startCount, d->startCount);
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
    return d->applicationStartsUntilEncouragement;
}

void Provider::setApplicationStartsUntilEncouragement(int starts)
{
    if (d->applicationStartsUntilEncouragement == starts)
        return;
    d->applicationStartsUntilEncouragement = starts;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::applicationUsageTimeUntilEncouragement() const
{
    return d->applicationUsageTimeUntilEncouragement;
}

void Provider::setApplicationUsageTimeUntilEncouragement(int seconds)
{
    if (d->applicationUsageTimeUntilEncouragement == seconds)
        return;
    d->applicationUsageTimeUntilEncouragement = seconds;
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementDelay() const
{
    return d->encouragementDelay;
}

void Provider::setEncouragementDelay(int seconds)
{
    if (d->encouragementDelay == seconds)
        return;
    d->encouragementDelay = qMax(0, seconds);
    Q_EMIT providerSettingsChanged();
    d->scheduleEncouragement();
}

int Provider::encouragementInterval() const
{
    return d->encouragementInterval;
}

void Provider::setEncouragementInterval(int days)
{
    if (d->encouragementInterval == days)
        return;
    d->encouragementInterval = days;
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
