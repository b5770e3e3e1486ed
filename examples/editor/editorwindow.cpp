// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "editorwindow.h"

#include <MireloWidgets/feedbackconfigdialog.h>
#include <MireloWidgets/notificationpopup.h>

#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStatusBar>

// Builds a main window around a plain text editor and passes one provider to both the notification
// popup and the settings dialog, so the two act on the same object. The window stores a bare
// pointer and never deletes it, so the provider must outlive the window.
EditorWindow::EditorWindow(Vantora::Provider *provider, QWidget *parent)
    : QMainWindow(parent)
    , provider(provider)
{
    auto document = new QPlainTextEdit(this);
    document->setPlaceholderText(tr("Write something here."));
    setCentralWidget(document);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu *settingsMenu = menuBar()->addMenu(tr("&Settings"));
    settingsMenu->addAction(tr("Feedback settings"), this, &EditorWindow::showFeedbackSettings);
    statusBar()->showMessage(tr("Ready"));

    // Created after the other children, so it is drawn on top of them.
    auto popup = new Vantora::NotificationPopup(this);
    popup->setFeedbackProvider(provider);
    resize(800, 600);
}

void EditorWindow::showFeedbackSettings()
{
    // exec() returns only when the dialog is closed, so a local object is enough.
    Vantora::FeedbackConfigDialog dialog(this);
    dialog.setFeedbackProvider(provider);
    dialog.exec();
}
