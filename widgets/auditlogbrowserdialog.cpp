// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "auditlogbrowserdialog_p.h"
#include "ui_auditlogbrowserdialog.h"

#include <MireloCore/auditloguicontroller.h>

#include <QtWidgets/QPushButton>

using namespace Vantora;

AuditLogBrowserDialog::AuditLogBrowserDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AuditLogBrowserDialog)
{
    ui->setupUi(this);
    // The entries are HTML built from submitted texts, escaped by the controller; links in
    // them are never followed, whatever a log file holds.
    ui->logEntryView->setOpenLinks(false);
    connect(ui->logEntryBox, &QComboBox::activated, this, &AuditLogBrowserDialog::logEntrySelected);

    QPushButton *discardButton = ui->buttonBox->button(QDialogButtonBox::Discard);
    discardButton->setText(tr("Delete Log"));
    connect(discardButton, &QPushButton::clicked, this, &QWidget::close);

    setEnabled(false);
}

AuditLogBrowserDialog::~AuditLogBrowserDialog() = default;

void AuditLogBrowserDialog::setUiController(AuditLogUiController *controller)
{
    uiController = controller;
    if (!controller)
        return;
    ui->logEntryBox->setModel(controller->logEntryModel());
    logEntrySelected();
    // Connected after close(): a click closes the dialog, then empties the log.
    connect(ui->buttonBox->button(QDialogButtonBox::Discard), &QPushButton::clicked, controller,
            &AuditLogUiController::clear);
    setEnabled(true);
}

void AuditLogBrowserDialog::logEntrySelected()
{
    if (!uiController)
        return;
    const QDateTime dt = ui->logEntryBox->currentData(Qt::UserRole).toDateTime();
    ui->logEntryView->setText(uiController->logEntry(dt));
}
