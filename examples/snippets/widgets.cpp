// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "snippets.h"

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/feedbackconfigwidget.h>
#include <MireloWidgets/notificationpopup.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtWidgets/QMainWindow>

void addWidgets(Vantora::Provider &provider, QMainWindow *mainWindow)
{
    //! [style source]
    provider.addDataSource(new Vantora::StyleInfoSource);
    //! [style source]

    //! [popup]
    // Sits in the main window's bottom corner; hidden until the provider invites the
    // user or offers a survey.
    auto popup = new Vantora::NotificationPopup(mainWindow);
    popup->setFeedbackProvider(&provider);
    //! [popup]
}

void showFeedbackSettings(Vantora::Provider &provider, QWidget *parent)
{
    //! [dialog]
    Vantora::FeedbackConfigDialog dialog(parent);
    dialog.setFeedbackProvider(&provider); // after the data sources were added
    dialog.open(); // or exec(); accepting applies the choice
    //! [dialog]
    dialog.reject();
}

void embedFeedbackSettings(Vantora::Provider &provider, QWidget *page)
{
    //! [widget]
    auto settings = new Vantora::FeedbackConfigWidget(page);
    settings->setFeedbackProvider(&provider);
    // When the page is applied:
    provider.setTelemetryMode(settings->telemetryMode());
    provider.setSurveyInterval(settings->surveyInterval());
    //! [widget]
}
