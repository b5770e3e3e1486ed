// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Installs the library's message catalog for the system language when the application
// object is created, and again whenever the system language changes. A start-up routine
// registered when the library is loaded runs it; the library's objects with texts only
// make sure that a load handed to the application's thread has happened.

#include "common/pendingcatalogs_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QTranslator>

#include <atomic>

#if __has_include(<dlfcn.h>)
#include <dlfcn.h>
#define MIRELO_HAVE_DLADDR
#endif

namespace {

const auto catalogFile = QStringLiteral("/LC_MESSAGES/mireloprovider6_qt.qm");

// The data directory of the installation this library belongs to, reached from the
// library's own directory by the path from the library directory to the data directory of
// the install layout ("../share" from "lib"): a moved or relocated installation, and the
// build tree laid out alike, find their catalogs.
QString libraryDataDirectory()
{
#ifdef MIRELO_HAVE_DLADDR
    Dl_info info;
    if (!dladdr(reinterpret_cast<const void *>(&libraryDataDirectory), &info) || !info.dli_fname)
        return QString();
    // Without symbolic links: a library reached through Debian's /lib -> usr/lib would
    // otherwise lead to /share.
    const QString library = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
    if (library.isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(library).path() + QLatin1String("/" MIRELO_LIBDIR_TO_DATADIR));
#else
    return QString();
#endif
}

// The directories that may hold "locale/<language>/...": the assets packaged with a
// mobile build, or else the generic data locations followed by the library's own
// installation.
QStringList dataDirectories()
{
#ifdef Q_OS_ANDROID
    return {QStringLiteral("assets:/share")};
#else
    QStringList directories = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    const QString installed = libraryDataDirectory();
    if (!installed.isEmpty() && !directories.contains(installed))
        directories.push_back(installed);
    return directories;
#endif
}

//! The catalog for \a language, or an empty path when there is none.
QString catalogPath(const QString &language)
{
    const QStringList directories = dataDirectories();
    for (const QString &directory : directories) {
        const QString path = directory + QLatin1String("/locale/") + language + catalogFile;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

bool installCatalog(const QString &language)
{
    const QString path = catalogPath(language);
    if (path.isEmpty())
        return false;
    auto translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(path)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void loadCatalogs(bool watchLanguage);

// Sees the language-change events of every object, since it filters the application's.
class LanguageChangeWatcher : public QObject
{
    Q_OBJECT
public:
    LanguageChangeWatcher(const QString &localeName, QObject *parent)
        : QObject(parent)
        , localeName(localeName)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            const QString name = QLocale::system().name();
            // Stored first: installing a catalog sends another LanguageChange.
            if (name != localeName) {
                localeName = name;
                loadCatalogs(false);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString localeName;
};

void loadCatalogs(bool watchLanguage)
{
    // English first: the others, installed later, take precedence over it.
    installCatalog(QStringLiteral("en"));

    const QLocale locale = QLocale::system();
    const QString name = locale.name();
    if (name != QLatin1String("en")) {
        const qsizetype separator = name.indexOf(QLatin1Char('_'));
        if (!installCatalog(name) && !installCatalog(locale.bcp47Name()) && separator > 0)
            installCatalog(name.left(separator));
    }

    if (watchLanguage) {
        QCoreApplication *application = QCoreApplication::instance();
        application->installEventFilter(new LanguageChangeWatcher(name, application));
    }
}

// Set by a start-up routine that ran on another thread, until the application's thread
// has loaded the catalogs.
std::atomic<bool> loadPending{false};

// Runs the loading on the application's thread, for a start-up routine run elsewhere.
class Loader : public QObject
{
    Q_OBJECT
protected:
    void timerEvent(QTimerEvent *) override
    {
        Vantora::loadPendingCatalogs();
        deleteLater();
    }
};

void startTranslationLoader()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Qt runs the routine on the thread that constructs the application object, or on the
    // thread that loads the library when the application object already exists.
    if (QThread::currentThread() == application->thread()) {
        loadCatalogs(true);
        return;
    }
    loadPending = true;
    auto loader = new Loader;
    loader->moveToThread(application->thread());
    QCoreApplication::postEvent(loader, new QTimerEvent(0), Qt::HighEventPriority);
}

} // namespace

void Vantora::loadPendingCatalogs()
{
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    if (loadPending.exchange(false))
        loadCatalogs(true);
}

Q_COREAPP_STARTUP_FUNCTION(startTranslationLoader)

#include "translationloader.moc"
