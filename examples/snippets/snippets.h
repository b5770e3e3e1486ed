// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SNIPPETS_SNIPPETS_H
#define MIRELO_SNIPPETS_SNIPPETS_H

#include <QtCore/QObject>

// Declares the snippet functions, which take their provider by reference, and a small object whose
// int property signals its changes. Forward declarations are enough because the other types appear
// only as pointers and references, so a source that calls their members must include the full
// headers.
class QItemSelectionModel;
class QMainWindow;
class QWidget;

namespace Vantora {
class Provider;
}

//! An object with a property that a PropertyRatioSource can watch.
class ViewSwitcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
public:
    int viewMode() const { return mode; }
    void setViewMode(int viewMode)
    {
        // Writing the current value again emits nothing: on a new object, setting 0 is silent and
        // setting 1 signals once.
        if (mode == viewMode)
            return;
        mode = viewMode;
        // Emitted after the store, so a directly connected slot that reads viewMode() gets the new
        // value.
        Q_EMIT viewModeChanged();
    }
Q_SIGNALS:
    void viewModeChanged();

private:
    int mode = 0;
};

void configureProvider(Vantora::Provider &provider);
void connectProvider(Vantora::Provider &provider);
void applyChoice(Vantora::Provider &provider);
void previewReport(Vantora::Provider &provider);
void addRatioSources(Vantora::Provider &provider, QObject *viewSwitcher, QItemSelectionModel *folderSelection);
void addWidgets(Vantora::Provider &provider, QMainWindow *mainWindow);
void showFeedbackSettings(Vantora::Provider &provider, QWidget *parent);
void embedFeedbackSettings(Vantora::Provider &provider, QWidget *page);

#endif
