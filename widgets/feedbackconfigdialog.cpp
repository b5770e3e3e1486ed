// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloWidgets/feedbackconfigdialog.h>

#include "logging_p.h"
#include "ui_feedbackconfigdialog.h"

#include <MireloCore/provider.h>

#include <QtWidgets/QPushButton>

namespace Vantora {

class FeedbackConfigDialogPrivate
{
public:
    void updateButtonState();

    Ui::FeedbackConfigDialog ui;
};

} // namespace Vantora

using namespace Vantora;

void FeedbackConfigDialogPrivate::updateButtonState()
{
    const bool sharesSomething =
        ui.configWidget->surveyInterval() >= 0 || ui.configWidget->telemetryMode() != Provider::NoTelemetry;
    ui.buttonBox->button(QDialogButtonBox::Ok)->setVisible(sharesSomething);
    ui.buttonBox->button(QDialogButtonBox::Close)->setVisible(!sharesSomething);
}

/*!
    \class Vantora::FeedbackConfigDialog
    \inmodule MireloWidgets
    \inheaderfile MireloWidgets/feedbackconfigdialog.h
    \ingroup mirelo-widgets
    \brief A dialog around FeedbackConfigWidget that applies the user's choice to the
    provider.

    Once it has a provider, the dialog shows one of two buttons: "Contribute!" while the
    chosen configuration shares anything (a telemetry mode or surveys), and "No, I do not
    want to contribute." while it shares nothing. Either button applies the shown choice
    to the provider and closes the dialog as accepted. Closing it otherwise, with Escape
    or the window's close button, changes nothing.

    \if defined(widgetimages)
    \image configdialog-en.png The dialog while the chosen configuration shares something
    \endif

    \snippet snippets/widgets.cpp dialog

    The NotificationPopup opens this dialog when the user follows the encouragement.
*/

/*!
    Creates the dialog with the given \a parent.
*/

FeedbackConfigDialog::FeedbackConfigDialog(QWidget *parent)
    : QDialog(parent)
    , d(new FeedbackConfigDialogPrivate)
{
    d->ui.setupUi(this);
    d->ui.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Contribute!"));
    d->ui.buttonBox->button(QDialogButtonBox::Close)->setText(tr("No, I do not want to contribute."));
}

/*!
    Destroys the dialog. The provider is not owned.
*/

FeedbackConfigDialog::~FeedbackConfigDialog()
{
    delete d;
}

/*!
    Shows and edits the settings of \a provider. Set it after the application has
    registered its data sources.
*/

void FeedbackConfigDialog::setFeedbackProvider(Provider *provider)
{
    d->ui.configWidget->setFeedbackProvider(provider);
    connect(d->ui.configWidget, &FeedbackConfigWidget::configurationChanged, this, [this] { d->updateButtonState(); });
    d->updateButtonState();
}

/*!
    \reimp
    Applies the chosen telemetry mode and survey interval to the provider, then closes
    the dialog as accepted.
*/

void FeedbackConfigDialog::accept()
{
    if (Provider *provider = d->ui.configWidget->feedbackProvider()) {
        provider->setTelemetryMode(d->ui.configWidget->telemetryMode());
        provider->setSurveyInterval(d->ui.configWidget->surveyInterval());
    } else {
        qCWarning(WidgetsLog) << "FeedbackConfigDialog accepted without a provider: the settings are not applied";
    }
    QDialog::accept();
}
