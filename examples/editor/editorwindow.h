// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_EXAMPLES_EDITORWINDOW_H
#define MIRELO_EXAMPLES_EDITORWINDOW_H

#include <QtWidgets/QMainWindow>

namespace Vantora {
class Provider;
}

//! A text editor's main window that asks its users for feedback through Mirelo.
class EditorWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit EditorWindow(Vantora::Provider *provider, QWidget *parent = nullptr);

public Q_SLOTS:
    void showFeedbackSettings();

private:
    Vantora::Provider *provider;
};

#endif
