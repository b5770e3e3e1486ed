// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_FEEDBACKCONFIGUICONTROLLER_H
#define MIRELOCORE_FEEDBACKCONFIGUICONTROLLER_H

#include <MireloCore/mirelocore_export.h>
#include <MireloCore/provider.h>

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Vantora {

class FeedbackConfigUiControllerPrivate;

/*! Texts and mappings for a settings page that lets the user pick a telemetry mode and
 *  how often surveys may be offered. It keeps nothing of its own: the page reads and
 *  writes the provider's telemetryMode and surveyInterval through the index mappings.
 *  Set the provider after the application has registered its data sources, since the
 *  offered modes are computed when the provider is set.
 */
class MIRELOCORE_EXPORT FeedbackConfigUiController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        Vantora::Provider *feedbackProvider READ feedbackProvider WRITE setFeedbackProvider NOTIFY providerChanged)
    Q_PROPERTY(int telemetryModeCount READ telemetryModeCount NOTIFY providerChanged)
    Q_PROPERTY(int surveyModeCount READ surveyModeCount CONSTANT)
    Q_PROPERTY(QString applicationName READ applicationName WRITE setApplicationName NOTIFY applicationNameChanged)

public:
    explicit FeedbackConfigUiController(QObject *parent = nullptr);
    ~FeedbackConfigUiController() override;

    Provider *feedbackProvider() const;
    void setFeedbackProvider(Provider *provider);

    int telemetryModeCount() const;
    int surveyModeCount() const;

    QString applicationName() const;
    void setApplicationName(const QString &name);

    //! The offered mode at \a index; NoTelemetry for an index out of range.
    Q_INVOKABLE Vantora::Provider::TelemetryMode telemetryIndexToMode(int index) const;
    //! The index of \a mode, or of the next higher offered mode when \a mode is not offered.
    Q_INVOKABLE int telemetryModeToIndex(Vantora::Provider::TelemetryMode mode) const;
    Q_INVOKABLE QString telemetryModeName(int telemetryIndex) const;
    Q_INVOKABLE QString telemetryModeDescription(int telemetryIndex) const;
    //! An HTML list of the descriptions of what the mode at \a telemetryIndex shares.
    Q_INVOKABLE QString telemetryModeDetails(int telemetryIndex) const;
    Q_INVOKABLE QString telemetryName(Vantora::Provider::TelemetryMode mode) const;
    Q_INVOKABLE QString telemetryDescription(Vantora::Provider::TelemetryMode mode) const;

    //! The survey interval in days for survey choice \a index: no surveys, quarterly, all.
    Q_INVOKABLE int surveyIndexToInterval(int index) const;
    Q_INVOKABLE int surveyIntervalToIndex(int interval) const;
    Q_INVOKABLE QString surveyModeDescription(int surveyIndex) const;

Q_SIGNALS:
    void providerChanged();
    void applicationNameChanged(const QString &applicationName);

private:
    FeedbackConfigUiControllerPrivate *const d;
};

} // namespace Vantora

#endif
