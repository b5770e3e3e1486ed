#ifndef MIRELOCORE_PROVIDER_P_H
#define MIRELOCORE_PROVIDER_P_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>

#include "common/clock_p.h"
#include "common/longtimer_p.h"
#include "targeting/surveytargetexpressiondataprovider.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace Vantora {

class AbstractDataSource;

class ProviderPrivate : public SurveyTargetExpressionDataProvider
{
public:
    explicit ProviderPrivate(Provider *qq);
    ~ProviderPrivate() override;

    static ProviderPrivate *get(Provider *provider) { return provider->d; }

    std::unique_ptr<QSettings> productSettings() const;
    //! Writes one value into group "Mirelo" of the product settings.
    void writeProductValue(const QString &key, const QVariant &value) const;
    //! Writes one value into group "Mirelo" of the global settings.
    static void writeGlobalValue(const QString &key, const QVariant &value);

    void load();
    void store();
    //! The group of the product settings that holds the state of \a source.
    static QString sourceGroup(const AbstractDataSource *source) { return QStringLiteral("Source-") + source->id(); }
    //! Enters each source's group of \a settings in turn and hands the settings to \a call.
    template<typename Call>
    void forEachSourceGroup(QSettings *settings, Call call) const;

    // data sources and the report
    void addDataSource(AbstractDataSource *source);
    bool isValidSource(const AbstractDataSource *source) const;
    //! Whether \a source goes into a report made at \a mode.
    bool isReported(const AbstractDataSource *source, Provider::TelemetryMode mode) const;
    QByteArray jsonData(Provider::TelemetryMode mode) const;
    Provider::TelemetryMode highestTelemetryMode() const;
    QString describeDataSources() const;

    // start count and usage time
    int currentApplicationTime() const;

    // submission
    void scheduleNextSubmission(qint64 minTime);
    QUrl submissionUrl() const;
    void submit();
    void submitProbe(const QUrl &url);
    void submitProbeFinished(QNetworkReply *reply);
    void submitReport(const QUrl &url);
    void submitFinished(QNetworkReply *reply);
    //! Deals with \a reply if it redirects, and then answers true: the request is sent
    //! again to the new address with \a resend up to a limit, and never from https to
    //! anything else.
    bool handleRedirect(QNetworkReply *reply, void (ProviderPrivate::*resend)(const QUrl &));
    //! Grows the back-off after a failed request and returns it in minutes.
    int nextBackoffMinutes();
    void scheduleRetry();

    // audit log
    static QString auditLogDirectory();
    void writeAuditLog(const QDateTime &time);

    // encouragement
    void scheduleEncouragement();
    void emitShowEncouragementMessage();

    // surveys
    bool selectSurvey(const SurveyInfo &survey);
    void surveyCompleted(const SurveyInfo &info);
    QVariant sourceValue(const QString &sourceId) const override;

    static QDateTime now() { return Clock::current()->now(); }

    Provider *const q;
    QString productId;
    LongTimer *submissionTimer;
    QNetworkAccessManager *networkAccessManager = nullptr;
    QUrl serverUrl;
    QDateTime lastSubmitTime;
    int redirectCount = 0;
    int submissionInterval = -1;
    Provider::TelemetryMode telemetryMode = Provider::NoTelemetry;
    int surveyInterval = -1;
    QDateTime lastSurveyTime;
    QStringList completedSurveys;
    ElapsedTimer startTime;
    int startCount = 0;
    int usageTime = 0;
    LongTimer *encouragementTimer;
    QDateTime lastEncouragementTime;
    int applicationStartsUntilEncouragement = -1;
    int applicationUsageTimeUntilEncouragement = -1;
    int encouragementDelay = 300;
    int encouragementInterval = -1;
    int backoffIntervalMinutes = -1;
    //! How long the probe or the report may go without any data exchanged before it fails.
    int transferTimeoutMSecs = 60 * 1000;
    QList<AbstractDataSource *> dataSources;
    QHash<QString, AbstractDataSource *> dataSourcesById;
};

template<typename Call>
void ProviderPrivate::forEachSourceGroup(QSettings *settings, Call call) const
{
    for (AbstractDataSource *source : dataSources) {
        settings->beginGroup(sourceGroup(source));
        call(source, settings);
        settings->endGroup();
    }
}

//! The key text of \a mode, empty for a value that is not a key of the enumeration.
QString telemetryModeKey(Provider::TelemetryMode mode);

} // namespace Vantora

#endif
