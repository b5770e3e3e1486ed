// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_FEEDBACKCONFIGDIALOG_H
#define MIRELOWIDGETS_FEEDBACKCONFIGDIALOG_H

#include <MireloWidgets/mirelowidgets_export.h>

#include <QtWidgets/QDialog>

namespace Vantora {

class FeedbackConfigDialogPrivate;
class Provider;

/*! A dialog around FeedbackConfigWidget that applies the user's choice to the provider.
 *  Once it has a provider it shows one button: "Contribute!" while the choice shares
 *  anything, a refusal while it shares nothing; either applies the choice and accepts.
 */
class MIRELOWIDGETS_EXPORT FeedbackConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FeedbackConfigDialog(QWidget *parent = nullptr);
    ~FeedbackConfigDialog() override;

    void setFeedbackProvider(Provider *provider);

    //! Applies the chosen telemetry mode and survey interval to the provider, then closes.
    void accept() override;

private:
    FeedbackConfigDialogPrivate *const d;
};

} // namespace Vantora

#endif
