// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_FEEDBACKCONFIGWIDGET_P_H
#define MIRELOWIDGETS_FEEDBACKCONFIGWIDGET_P_H

#include "ui_feedbackconfigwidget.h"

#include <QtCore/QMetaObject>

namespace Vantora {

class AuditLogUiController;
class FeedbackConfigUiController;
class FeedbackConfigWidget;

class FeedbackConfigWidgetPrivate
{
public:
    explicit FeedbackConfigWidgetPrivate(FeedbackConfigWidget *q);

    void telemetrySliderChanged();
    void surveySliderChanged();
    //! Colours the filled part of \a slider from red at its minimum to green at its maximum.
    void applySliderColor(QSlider *slider);
    void showAuditLog();
    //! Puts the raw-data button into the bottom right corner of the details browser.
    void placeRawTelemetryButton();
    //! The report \a mode would send, as the provider builds it.
    QString reportText(Provider::TelemetryMode mode) const;

    FeedbackConfigWidget *const q;
    FeedbackConfigUiController *controller = nullptr;
    Ui::FeedbackConfigWidget ui;
    AuditLogUiController *auditLogController = nullptr;
    QMetaObject::Connection providerDestroyed;
};

} // namespace Vantora

#endif
