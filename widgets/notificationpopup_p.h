// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_NOTIFICATIONPOPUP_P_H
#define MIRELOWIDGETS_NOTIFICATIONPOPUP_P_H

#include "ui_notificationpopup.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QPointer>

class QPropertyAnimation;

namespace Vantora {

class NotificationPopup;

class NotificationPopupPrivate
{
public:
    explicit NotificationPopupPrivate(NotificationPopup *q);

    void showEncouragement();
    void showSurvey(const SurveyInfo &info);
    void showPopup();
    void hidePopup();
    void triggerAction();
    void takeSurvey();
    void updatePosition();
    int horizontalPosition() const;

    //! Not owned; watched so that a provider destroyed while an offer shows is never used.
    QPointer<Provider> provider;
    SurveyInfo survey;
    QPropertyAnimation *animation = nullptr;
    Ui::NotificationPopup ui;
    NotificationPopup *const q;
};

} // namespace Vantora

#endif
