// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PROVIDER_P_H
#define MIRELOCORE_PROVIDER_P_H

#include "common/autotestexport_p.h"

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>

#include "backgroundwriter_p.h"
#include "encouragement_p.h"
#include "report_p.h"
#include "settingsstore_p.h"
#include "submitter_p.h"
#include "surveyselector_p.h"

#include "common/clock_p.h"
#include "common/longtimer_p.h"
#include "common/usagecounters_p.h"
#include "surveytargetexpressiondataprovider.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSettings>
#include <QtCore/QUrl>

#include <memory>

namespace Vantora {

class AbstractDataSource;

/*! The provider's settings and the wiring of its parts: the report, the submitter, the
 *  audit log, the invitation and the survey selection.
 */
class MIRELOCORE_AUTOTEST_EXPORT ProviderPrivate
    : public SurveyTargetExpressionDataProvider
    , public UsageCounters
{
public:
    explicit ProviderPrivate(Provider *qq);
    ~ProviderPrivate() override;

    static ProviderPrivate *get(Provider *provider) { return provider->d; }

    //! Loads the product's settings unless they are.
    void ensureLoaded();
    //! Opens the store of productId, loads it and counts this start.
    void openProduct();
    //! Writes the start counted by openProduct(), once.
    void writeStartCount();
    void load();
    void store();
    //! Writes every store now, on this thread.
    void syncNow();
    //! Writes one value into group "Mirelo" of the product settings.
    void writeProductValue(const QString &key, const QVariant &value);
    //! Writes one value into group "Mirelo" of the global settings.
    void writeGlobalValue(const QString &key, const QVariant &value);
    //! Whether the kill switch lets anything out.
    bool isEnabled();
    //! The global store, opened when first needed.
    SettingsStore *global();

    //! The group of the product settings that holds the state of \a source.
    static QString sourceGroup(const AbstractDataSource *source) { return QStringLiteral("Source-") + source->id(); }
    //! Enters each source's group of the product settings in turn and hands them to \a call.
    template<typename Call>
    void forEachSourceGroup(Call call);

    // data sources and the report
    void addDataSource(AbstractDataSource *source);
    QByteArray jsonData(Provider::TelemetryMode mode) const;
    Provider::TelemetryMode highestTelemetryMode() const;
    QString describeDataSources() const;

    // UsageCounters
    int startCount() const override { return startCountValue; }
    int currentApplicationTime() const override;

    // submission
    void scheduleNextSubmission(qint64 minTime);
    QUrl submissionUrl() const;
    void submit();
    void submissionSucceeded(const QByteArray &answer);

    // invitation
    void scheduleEncouragement();
    void emitShowEncouragementMessage();

    // surveys
    bool selectSurvey(const SurveyInfo &survey);
    void surveyCompleted(const SurveyInfo &info);
    QVariant sourceValue(const QString &sourceId) const override;

    static QDateTime now() { return Clock::current()->now(); }

    Provider *const q;
    BackgroundWriter writer;
    std::unique_ptr<SettingsStore> globalStore;
    std::unique_ptr<SettingsStore> productStore;
    bool globalUnreadableReported = false;
    bool startCountUnwritten = false;

    QString productId;
    Provider::TelemetryMode telemetryMode = Provider::NoTelemetry;
    int surveyInterval = -1;
    int startCountValue = 0;
    int usageTime = 0;
    ElapsedTimer startTime;

    QUrl serverUrl;
    int submissionInterval = -1;
    QDateTime lastSubmitTime;
    LongTimer *submissionTimer;
    Submitter *submitter;
    //! The report being submitted; the audit log records this one.
    Report pendingReport;

    Encouragement *encouragement;
    SurveySelector surveys;

    QList<AbstractDataSource *> dataSources;
    QHash<QString, AbstractDataSource *> dataSourcesById;
};

template<typename Call>
void ProviderPrivate::forEachSourceGroup(Call call)
{
    QSettings *settings = productStore->settings();
    for (AbstractDataSource *source : std::as_const(dataSources)) {
        settings->beginGroup(sourceGroup(source));
        call(source, settings);
        settings->endGroup();
    }
}

} // namespace Vantora

#endif
