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

FeedbackConfigDialog::FeedbackConfigDialog(QWidget *parent)
    : QDialog(parent)
    , d(new FeedbackConfigDialogPrivate)
{
    d->ui.setupUi(this);
    d->ui.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Contribute!"));
    d->ui.buttonBox->button(QDialogButtonBox::Close)->setText(tr("No, I do not want to contribute."));
}

FeedbackConfigDialog::~FeedbackConfigDialog()
{
    delete d;
}

void FeedbackConfigDialog::setFeedbackProvider(Provider *provider)
{
    d->ui.configWidget->setFeedbackProvider(provider);
    connect(d->ui.configWidget, &FeedbackConfigWidget::configurationChanged, this, [this] { d->updateButtonState(); });
    d->updateButtonState();
}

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
