// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_FEEDBACKCONFIGWIDGET_H
#define MIRELOWIDGETS_FEEDBACKCONFIGWIDGET_H

#include <MireloCore/provider.h>
#include <MireloWidgets/mirelowidgets_export.h>

#include <QtWidgets/QWidget>

namespace Vantora {

class FeedbackConfigWidgetPrivate;

/*! Lets the user choose how much telemetry to share and how often to be asked for
 *  surveys, shows what the chosen level would send, and opens the log of what was sent.
 *  It only collects the choice: its owner reads telemetryMode() and surveyInterval() and
 *  applies them to the provider. Disabled until a provider is set.
 */
class MIRELOWIDGETS_EXPORT FeedbackConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FeedbackConfigWidget(QWidget *parent = nullptr);
    ~FeedbackConfigWidget() override;

    Provider *feedbackProvider() const;
    //! Shows the settings of \a provider; set it after the application registered its sources.
    void setFeedbackProvider(Provider *provider);

    //! The telemetry mode the user chose.
    Provider::TelemetryMode telemetryMode() const;
    //! The survey interval in days the user chose; negative for no surveys.
    int surveyInterval() const;

Q_SIGNALS:
    void configurationChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class FeedbackConfigWidgetPrivate;
    FeedbackConfigWidgetPrivate *const d;
};

} // namespace Vantora

#endif
