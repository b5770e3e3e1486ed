// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PROVIDER_H
#define MIRELOCORE_PROVIDER_H

#include <MireloCore/mirelocore_export.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Vantora {

class AbstractDataSource;
class ProviderPrivate;

/*! The one object an application creates to take part in telemetry and surveys.
 *  It remembers the user's choices, counts starts and usage time, submits the report
 *  of the registered data sources on schedule and offers surveys from the answers.
 */
class MIRELOCORE_EXPORT Provider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int surveyInterval READ surveyInterval WRITE setSurveyInterval NOTIFY surveyIntervalChanged)
    Q_PROPERTY(Vantora::Provider::TelemetryMode telemetryMode READ telemetryMode WRITE setTelemetryMode NOTIFY
                   telemetryModeChanged)
    Q_PROPERTY(
        QString productIdentifier READ productIdentifier WRITE setProductIdentifier NOTIFY providerSettingsChanged)
    Q_PROPERTY(QUrl feedbackServer READ feedbackServer WRITE setFeedbackServer NOTIFY providerSettingsChanged)
    Q_PROPERTY(
        int submissionInterval READ submissionInterval WRITE setSubmissionInterval NOTIFY providerSettingsChanged)
    Q_PROPERTY(int applicationStartsUntilEncouragement READ applicationStartsUntilEncouragement WRITE
                   setApplicationStartsUntilEncouragement NOTIFY providerSettingsChanged)
    Q_PROPERTY(int applicationUsageTimeUntilEncouragement READ applicationUsageTimeUntilEncouragement WRITE
                   setApplicationUsageTimeUntilEncouragement NOTIFY providerSettingsChanged)
    Q_PROPERTY(
        int encouragementDelay READ encouragementDelay WRITE setEncouragementDelay NOTIFY providerSettingsChanged)
    Q_PROPERTY(int encouragementInterval READ encouragementInterval WRITE setEncouragementInterval NOTIFY
                   providerSettingsChanged)
    Q_PROPERTY(QString describeDataSources READ describeDataSources NOTIFY dataSourcesChanged)

public:
    //! How much the user shares; a higher value shares more.
    enum TelemetryMode {
        // Modes are compared by number, as Encouragement::schedule() does with telemetryMode and
        // highestMode, so a new mode needs a value that fits its rank; the steps of 16 leave room
        // between two modes.
        NoTelemetry = 0,
        BasicSystemInformation = 16,
        BasicUsageStatistics = 32,
        DetailedSystemInformation = 48,
        DetailedUsageStatistics = 64,
    };
    // Registers the names with Qt's meta-object system, which lets QML and QMetaEnum turn a mode
    // into its name and back.
    Q_ENUM(TelemetryMode)

    explicit Provider(QObject *parent = nullptr);
    ~Provider() override;

    bool isEnabled() const;
    void setEnabled(bool enabled);

    // In days. Encouragement reads a negative interval as no surveys wanted and 0 or more as
    // taking part; 0 together with the highest mode leaves it nothing to ask for.
    int surveyInterval() const;
    void setSurveyInterval(int days);

    TelemetryMode telemetryMode() const;
    void setTelemetryMode(TelemetryMode mode);

    QString productIdentifier() const;
    void setProductIdentifier(const QString &productId);

    QUrl feedbackServer() const;
    void setFeedbackServer(const QUrl &url);

    int submissionInterval() const;
    void setSubmissionInterval(int days);

    // A negative count sets no condition on the starts. If the usage time below is negative too,
    // Encouragement plans no invitation at all.
    int applicationStartsUntilEncouragement() const;
    void setApplicationStartsUntilEncouragement(int starts);

    // In seconds. Encouragement waits for the part still missing, or for the encouragement delay
    // if that is longer.
    int applicationUsageTimeUntilEncouragement() const;
    void setApplicationUsageTimeUntilEncouragement(int seconds);

    // In seconds, counted from the moment the invitation is planned; Encouragement keeps a
    // negative delay as 0.
    int encouragementDelay() const;
    void setEncouragementDelay(int seconds);

    // In days. With 0 or less, Encouragement plans no further invitation once one has been shown.
    int encouragementInterval() const;
    void setEncouragementInterval(int days);

    QString describeDataSources() const;

    //! Registers \a source and takes ownership of it.
    void addDataSource(AbstractDataSource *source);
    // The provider still owns the sources in the list, so a caller must not delete them.
    QList<AbstractDataSource *> dataSources() const;
    AbstractDataSource *dataSource(const QString &id) const;

    void restoreDefaults();

public Q_SLOTS:
    void submit();
    // Argument types carry their namespace because moc records them as text, and connections made
    // by signature string match on that text.
    void surveyCompleted(const Vantora::SurveyInfo &info);
    void load();
    void store();

Q_SIGNALS:
    void surveyAvailable(const Vantora::SurveyInfo &survey);
    void showEncouragementMessage();
    void surveyIntervalChanged();
    void telemetryModeChanged();
    // Shared by the product identifier, the server, the submission interval and the four
    // encouragement settings: a receiver can't tell which one changed and has to read again those
    // it uses.
    void providerSettingsChanged();
    void enabledChanged();
    void dataSourcesChanged();

private Q_SLOTS:
    // Being slots, these two can be invoked by name through QMetaObject although they are private
    // in C++.
    QByteArray jsonData(Vantora::Provider::TelemetryMode mode);
    bool selectSurvey(const Vantora::SurveyInfo &survey);

private:
    // Lets ProviderPrivate call the private slots above.
    friend class ProviderPrivate;
    ProviderPrivate *const d;
};

} // namespace Vantora

#endif
