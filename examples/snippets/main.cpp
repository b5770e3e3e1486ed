// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Runs every snippet the API reference quotes, once, without an event loop: nothing is
// sent, and the test that runs it gives it temporary settings and data locations.
// With a file name as argument it also loads that QML document (the QML snippets).

#include "customsource.h"
#include "snippets.h"

#include <MireloCore/provider.h>

#include <QtCore/QItemSelectionModel>
#include <QtCore/QStringListModel>

#ifdef MIRELO_SNIPPETS_WIDGETS
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
using Application = QApplication;
#else
#include <QtGui/QGuiApplication>
using Application = QGuiApplication;
#endif

#ifdef MIRELO_SNIPPETS_QML
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#endif

#include <cstdio>
#include <memory>

namespace {

bool loadQml(const QString &file)
{
#ifdef MIRELO_SNIPPETS_QML
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(file));
    const std::unique_ptr<QObject> root(component.create());
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return false;
    }
    return true;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("mirelo-snippets"));

    // Watched by the provider's sources, so they outlive it.
    ViewSwitcher viewSwitcher;
    QStringListModel folders({QStringLiteral("Inbox"), QStringLiteral("Drafts")});
    QItemSelectionModel folderSelection(&folders);

    Vantora::Provider provider;
    configureProvider(provider);
    connectProvider(provider);
    auto openDocuments = new OpenDocumentsSource;
    openDocuments->setOpenDocuments(2);
    provider.addDataSource(openDocuments);
    addRatioSources(provider, &viewSwitcher, &folderSelection);
    applyChoice(provider);
    previewReport(provider);

#ifdef MIRELO_SNIPPETS_WIDGETS
    QMainWindow window;
    addWidgets(provider, &window);
    showFeedbackSettings(provider, &window);
    embedFeedbackSettings(provider, &window);
#endif

    for (int i = 1; i < argc; ++i) {
        if (!loadQml(QString::fromLocal8Bit(argv[i])))
            return 1;
    }
    return 0;
}
