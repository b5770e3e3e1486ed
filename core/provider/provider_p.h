// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PROVIDER_P_H
#define MIRELOCORE_PROVIDER_P_H

#include "common/autotestexport_p.h"

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>

#include "encouragement_p.h"
#include "report_p.h"
#include "settingsfile_p.h"
#include "storagequeue_p.h"
#include "submitter_p.h"
#include "surveyselector_p.h"

#include "common/clock_p.h"
#include "common/longtimer_p.h"
#include "common/usagecounters_p.h"
#include "surveytargetexpressiondataprovider.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QSettings>
#include <QtCore/QUrl>

#include <memory>

namespace Vantora {

class AbstractDataSource;

/*! The provider's settings and the wiring of its parts: the report, the submitter, the
 *  audit log, the encouragement and the survey selection. The parts keep their own state;
 *  this class holds the user's choices and the counters, and walks the parts to load.
 *
 *  Storage: every value lives in memory on the provider's thread and every write goes
 *  through a SettingsFile to the process's storage thread (see SettingsFile for the
 *  rules). The kill switch is read afresh on every check without waiting for that thread:
 *  the global store publishes its value with the file's stamp after each sync, and a check
 *  costs one stat() of the file and one access() of it and its folder; only a file written
 *  since is read again, through the storage thread. A store whose file or folder cannot be
 *  read fails closed.
 */
class MIRELOCORE_AUTOTEST_EXPORT ProviderPrivate
    : public SurveyTargetExpressionDataProvider
    , public UsageCounters
{
public:
    explicit ProviderPrivate(Provider *qq);
    ~ProviderPrivate() override;

    static ProviderPrivate *get(Provider *provider) { return provider->d; }

    //! Opens the store of productId, loads it and counts this start there.
    void openProduct();
    void load();
    void store();
    //! Syncs every store on the storage thread and waits for it.
    void syncAndWait();
    //! Whether the kill switch lets anything out.
    bool isEnabled() const;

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
    void submissionSucceeded(const Report &report, const QByteArray &answer);
    //! Passes the offers of the last answer to selectSurvey() until one is selected, a
    //! slice per pass of the event loop, then schedules the next submission.
    void examineOffers();

    // encouragement
    void scheduleEncouragement();
    void emitShowEncouragementMessage();

    // surveys
    bool selectSurvey(const SurveyInfo &survey);
    void surveyCompleted(const SurveyInfo &info);
    QVariant sourceValue(const QString &sourceId) const override;

    static QDateTime now() { return Clock::current()->now(); }

    Provider *const q;
    //! Goes after the stores, whose last syncs it runs.
    StorageQueue storage;
    std::unique_ptr<SettingsFile> globalSettings;
    std::unique_ptr<SettingsFile> productSettings;
    /*! The store of the product the provider left last (the default one, when the
     *  application names its own): its last writes, the start counted there, are synced
     *  after the new product's.
     */
    std::unique_ptr<SettingsFile> leftProductSettings;
    mutable bool globalUnreadableReported = false;

    QString productId;
    Provider::TelemetryMode telemetryMode = Provider::NoTelemetry;
    int surveyInterval = -1;
    int startCountValue = 0;
    int usageTime = 0;
    ElapsedTimer startTime;

    //! The survey offers of the last answer, examined up to nextOffer; each answer counts
    //! a generation, so that a slice of an earlier one stops.
    QJsonArray offers;
    qsizetype nextOffer = 0;
    quint64 offersGeneration = 0;

    QUrl serverUrl;
    int submissionInterval = -1;
    QDateTime lastSubmitTime;
    LongTimer *submissionTimer;
    Submitter *submitter;

    Encouragement *encouragement;
    SurveySelector surveys;

    QList<AbstractDataSource *> dataSources;
    QHash<QString, AbstractDataSource *> dataSourcesById;
};

template<typename Call>
void ProviderPrivate::forEachSourceGroup(Call call)
{
    QSettings *settings = productSettings->reader();
    for (AbstractDataSource *source : std::as_const(dataSources)) {
        settings->beginGroup(sourceGroup(source));
        call(source, settings);
        settings->endGroup();
    }
}

} // namespace Vantora

#endif
