// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "catalogs.h"
#include "testenvironment.h"

#include <QtCore/QProcess>

using namespace MireloTest;

namespace {

// Runs a probe program in a process of its own to learn which catalogs get installed when the core
// library is loaded. A test places catalog files, runProbe() starts the program under a chosen
// locale and turns its printed lines into a Probe, and the test compares the fields. The files
// must be in place before the process starts, as they are looked up during its run. A separate
// process gives every case a fresh library load and its own locale environment. If the run fails,
// the default Probe comes back, and its values match no expectation here.
struct Probe
{
    QStringList installed;
    // -1 means the probe printed no such line, which keeps a missing report apart from a real
    // count of 0.
    int watchers = -1;
    int beforeEventLoop = -1;
};

// Starts a process that loads the core library, with the system locale \a locale.
Probe runProbe(const QString &locale, const QStringList &arguments = QStringList())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG and LC_MESSAGES, but LANGUAGE is a separate list of preferred languages
    // that could still override the choice, so the developer's own value must go.
    for (const QString &name : {QStringLiteral("LANG"), QStringLiteral("LANGUAGE"), QStringLiteral("LC_MESSAGES")})
        environment.remove(name);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MIRELO_CATALOG_PROBE), arguments);
    Probe probe;
    // The exit code means something only after a normal exit, so a crash is tested for first. A
    // probe still running after 60 seconds counts as failed too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning() << "probe failed:" << process.errorString() << process.readAllStandardError();
        return probe;
    }
    const QStringList lines =
        QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The numbers passed to mid() are the prefix lengths: 11, 9 and 18 characters, trailing space
    // included. "watchers 1" thus gives 1. Other lines are ignored, and translator lines keep
    // their printed order.
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("translator ")))
            probe.installed.push_back(catalogLanguage(line.mid(11)));
        else if (line.startsWith(QLatin1String("watchers ")))
            probe.watchers = line.mid(9).toInt();
        else if (line.startsWith(QLatin1String("before event loop ")))
            probe.beforeEventLoop = line.mid(18).toInt();
    }
    return probe;
}

} // namespace

class tst_TranslationStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { removeCatalogs(); }
    void cleanupTestCase() { removeCatalogs(); }

    void startup_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("catalogs");
        QTest::addColumn<QStringList>("installed");
        // Names with a leading "!" stand for broken catalogs in the rows below. A "library/"
        // prefix in an expectation marks the library's own catalog, as opposed to one in the data
        // locations.
        const auto de_AT = QStringLiteral("de_AT.UTF-8");
        QTest::addRow("de_AT falls back to de") << de_AT << QStringList{"en", "de", "fr"} << QStringList{"en", "de"};
        QTest::addRow("de_AT found by its BCP 47 name")
            << de_AT << QStringList{"en", "de-AT", "de"} << QStringList{"en", "de-AT"};
        QTest::addRow("fr_FR found directly")
            << QStringLiteral("fr_FR.UTF-8") << QStringList{"en", "fr_FR", "fr-FR", "fr"} << QStringList{"en", "fr_FR"};
        QTest::addRow("broken catalog skipped for the next candidate")
            << de_AT << QStringList{"en", "!de_AT", "de"} << QStringList{"en", "de"};
        // English and the system language are independent: a broken English catalog must not stop
        // de_AT from being installed.
        QTest::addRow("broken English catalog") << de_AT << QStringList{"!en", "de_AT"} << QStringList{"de_AT"};
        QTest::addRow("no catalog of the language")
            << QStringLiteral("sv_SE.UTF-8") << QStringList{"en", "de"} << QStringList{"en"};
        QTest::addRow("none in the data locations: the library's own")
            << de_AT << QStringList{} << QStringList{"library/de"};
        // No English is expected here, although fr is found: once a data location supplies a
        // catalog, the library's own are not added to it.
        QTest::addRow("the data locations' catalog before the library's")
            << QStringLiteral("fr_FR.UTF-8") << QStringList{"fr"} << QStringList{"fr"};
    }
    void startup()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, catalogs);
        QFETCH(QStringList, installed);
        placeCatalogs(catalogs);
        const Probe probe = runProbe(locale);
        QCOMPARE(probe.installed, installed);
        QCOMPARE(probe.watchers, 1);
    }

    // Loaded on another thread while the application runs, the library leaves the work to
    // the application's thread: translators belong to the application object.
    void loadedOnAnotherThread()
    {
        placeCatalogs({QStringLiteral("en"), QStringLiteral("fr_FR")});
        const Probe probe = runProbe(QStringLiteral("fr_FR.UTF-8"), {QStringLiteral("thread")});
        // A 0 shows that nothing was installed from the loading thread; the same catalogs must
        // then appear once the application's event loop runs.
        QCOMPARE(probe.beforeEventLoop, 0);
        QCOMPARE(probe.installed, (QStringList{QStringLiteral("en"), QStringLiteral("fr_FR")}));
        QCOMPARE(probe.watchers, 1);
    }
};

MIRELO_TEST_MAIN(tst_TranslationStartup)
#include "tst_translationstartup.moc"
