// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Loads the shared core library into a fresh process and prints which catalogs it
// installed: "translator <path>" for each in the order installed, then "watchers <n>".
// With the argument "thread" the library is loaded on a worker thread after the
// application object exists, and "before event loop <n>" tells how many catalogs were
// installed before the application's thread handled its events.

#include <QtCore/QCoreApplication>
#include <QtCore/QLibrary>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QTranslator>

#include <memory>

namespace {

void loadLibrary()
{
    QLibrary library(QStringLiteral(MIRELO_CORE_LIBRARY));
    if (!library.load())
        qFatal("%s", qPrintable(library.errorString()));
}

QList<QTranslator *> translators()
{
    return QCoreApplication::instance()->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly);
}

} // namespace

int main(int argc, char **argv)
{
    const bool onThread = argc > 1 && qstrcmp(argv[1], "thread") == 0;
    // Loaded first, the library registers its start-up routine for the application object.
    if (!onThread)
        loadLibrary();
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);

    if (onThread) {
        std::unique_ptr<QThread> thread(QThread::create(loadLibrary));
        thread->start();
        thread->wait();
        out << "before event loop " << translators().size() << '\n';
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    for (const QTranslator *translator : translators())
        out << "translator " << translator->filePath() << '\n';
    int watchers = 0;
    for (const QObject *child : application.children())
        watchers += qstrcmp(child->metaObject()->className(), "LanguageChangeWatcher") == 0;
    out << "watchers " << watchers << '\n';
    return 0;
}
