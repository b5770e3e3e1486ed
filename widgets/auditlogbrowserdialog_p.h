// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_AUDITLOGBROWSERDIALOG_P_H
#define MIRELOWIDGETS_AUDITLOGBROWSERDIALOG_P_H

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <memory>

namespace Vantora {

class AuditLogUiController;

namespace Ui {
class AuditLogBrowserDialog;
}

/*! Shows the logged submissions one at a time and deletes the whole log. The data comes
 *  from an AuditLogUiController that the dialog uses but does not own; the dialog stays
 *  disabled until it has one.
 */
class AuditLogBrowserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AuditLogBrowserDialog(QWidget *parent = nullptr);
    ~AuditLogBrowserDialog() override;

    void setUiController(AuditLogUiController *controller);

private Q_SLOTS:
    void logEntrySelected();

private:
    std::unique_ptr<Ui::AuditLogBrowserDialog> ui;
    QPointer<AuditLogUiController> uiController;
};

} // namespace Vantora

#endif
