// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/provider.h>
#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/feedbackconfigwidget.h>
#include <MireloWidgets/notificationpopup.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#if __has_include(<MireloWidgets/feedbackconfigwidget_p.h>)
#error "private headers must not be installed"
#endif

// Puts a notification popup and a configuration dialog on one provider, to show that the installed
// widgets library can be compiled, linked and run. The exit code is 0 only if the report has the
// style source's entry and the dialog contains the configuration widget.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("widgetsconsumer"));
    Vantora::Provider provider;
    provider.addDataSource(new Vantora::StyleInfoSource);
    provider.setTelemetryMode(Vantora::Provider::DetailedUsageStatistics);

    QWidget window;
    // Owned by the window through its parent. The dialog also has the window as parent but lives
    // on the stack: declared later, it is destroyed first and leaves the window's children before
    // the window deletes them.
    auto popup = new Vantora::NotificationPopup(&window);
    popup->setFeedbackProvider(&provider);
    Vantora::FeedbackConfigDialog dialog(&window);
    dialog.setFeedbackProvider(&provider);
    dialog.show();

    QByteArray report;
    QMetaObject::invokeMethod(&provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                              Q_ARG(Vantora::Provider::TelemetryMode, Vantora::Provider::DetailedUsageStatistics));
    const QString button = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->text();
    QTextStream(stdout) << report << '\n' << button << '\n';
    return report.contains("\"style\"") && dialog.findChild<Vantora::FeedbackConfigWidget *>() ? 0 : 1;
}
