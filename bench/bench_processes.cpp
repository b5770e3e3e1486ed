// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// What an application's process leaves on disk: a choice made just before each ordinary
// end of the process (and before a SIGKILL at several delays), counted over many runs;
// then two processes of one product at once: their start counts, the usage time one of
// them stored while the other kept writing, and how soon one sees the other's kill switch.
// The settings files are read as bytes, so that no settings cache of this process hides
// what is on disk. Every child is this program, started with "child" and what it does.

#include "productprocess.h"
#include "testenvironment.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <signal.h>

using namespace Vantora;

namespace {

using MireloTest::sharedProduct;

void setIdentity()
{
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationName(QStringLiteral("app"));
}

QString productFile(const QString &product)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/example.org/Mirelo.") + product + QStringLiteral(".conf");
}

//! The value of \a key in \a file as its bytes say, or an empty text.
QString storedValue(const QString &file, const QString &key)
{
    QFile in(file);
    if (!in.open(QFile::ReadOnly))
        return QString();
    const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(in.readAll())).captured(1);
}

void clearSettings()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(config).removeRecursively();
    QDir().mkpath(config);
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Child: makes the choice and ends the process as \a how says.
int endChild(const QString &how)
{
    if (how == QLatin1String("return-after-pass") || how == QLatin1String("return-before-pass")
        || how == QLatin1String("quit")) {
        Provider provider;
        provider.setTelemetryMode(Provider::DetailedUsageStatistics);
        if (how == QLatin1String("return-after-pass"))
            QCoreApplication::processEvents();
        if (how == QLatin1String("quit")) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            return QCoreApplication::exec();
        }
        return 0;
    }
    // Never deleted, as in an application that ends by exit() or leaves its provider.
    auto *provider = new Provider;
    provider->setTelemetryMode(Provider::DetailedUsageStatistics);
    if (how == QLatin1String("killed")) {
        say("set");
        return QCoreApplication::exec();
    }
    if (how == QLatin1String("exit-after-pass") || how == QLatin1String("return-leaked"))
        QCoreApplication::processEvents();
    if (how == QLatin1String("quit-then-exit")) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        QCoreApplication::exec();
        std::exit(0);
    }
    if (how.startsWith(QLatin1String("exit")))
        std::exit(0);
    return 0;
}

int child(const QString &what, const QString &how)
{
    setIdentity();
    if (what == QLatin1String("end"))
        return endChild(how);
    if (what == QLatin1String("start"))
        return MireloTest::startSharedProductOnce();
    return MireloTest::toggleSharedProduct(1000);
}

QStringList childArguments(const QString &what, const QString &how = QString())
{
    return {QStringLiteral("child"), what, how};
}

void measureEnds()
{
    const int runs = 50;
    std::printf("a choice set just before the process ends, %d runs each: crashed / choice on disk\n", runs);
    const QStringList ways{QStringLiteral("exit-after-pass"),   QStringLiteral("exit-before-pass"),
                           QStringLiteral("return-after-pass"), QStringLiteral("return-before-pass"),
                           QStringLiteral("return-leaked"),     QStringLiteral("quit"),
                           QStringLiteral("quit-then-exit")};
    for (const QString &how : ways) {
        int crashed = 0, kept = 0, hung = 0;
        for (int i = 0; i < runs; ++i) {
            clearSettings();
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("end"), how));
            if (!process.waitForFinished(10000)) {
                ++hung;
                process.kill();
                process.waitForFinished();
                continue;
            }
            crashed += process.exitStatus() == QProcess::CrashExit;
            kept +=
                storedValue(productFile(QStringLiteral("org.example.app")), QStringLiteral("StatisticsCollectionMode"))
                == QLatin1String("DetailedUsageStatistics");
        }
        std::printf("  %-20s crashed %2d/%d, kept %2d/%d%s\n", qPrintable(how), crashed, runs, kept, runs,
                    hung ? qPrintable(QStringLiteral(", hung %1").arg(hung)) : "");
    }

    std::printf("SIGKILL some time after the choice, with the event loop running, %d runs each: choice on disk\n",
                runs);
    for (const int delay : {0, 1, 5, 20}) {
        int kept = 0;
        for (int i = 0; i < runs; ++i) {
            clearSettings();
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(),
                          childArguments(QStringLiteral("end"), QStringLiteral("killed")));
            process.waitForReadyRead(10000);
            if (delay)
                QThread::msleep(delay);
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished();
            kept +=
                storedValue(productFile(QStringLiteral("org.example.app")), QStringLiteral("StatisticsCollectionMode"))
                == QLatin1String("DetailedUsageStatistics");
        }
        std::printf("  killed %2d ms after it  kept %2d/%d\n", delay, kept, runs);
    }
}

void measureStartCounts()
{
    const int rounds = 10;
    int right = 0;
    QStringList counts;
    for (int round = 0; round < rounds; ++round) {
        clearSettings();
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < 2; ++i) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            processes.back()->start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("start")));
        }
        for (auto &process : processes)
            process->waitForFinished();
        const QString count = storedValue(productFile(sharedProduct), QStringLiteral("ApplicationStartCount"));
        counts << count;
        right += count == QLatin1String("2");
    }
    std::printf("two processes starting once each, %d rounds: ApplicationStartCount 2 in %d (%s)\n", rounds, right,
                qPrintable(counts.join(QLatin1Char(' '))));
}

// This process writes its survey interval once per pass for 2 s and stores its usage time,
// while another process of the same product changes its mode and the kill switch once
// per pass; then the other turns the switch off and ends, and this one checks the switch.
void measureSharing()
{
    const int rounds = 10;
    int usageKept = 0, seenAtOnce = 0;
    QStringList usage, late;
    for (int round = 0; round < rounds; ++round) {
        clearSettings();
        int ownUsage = 0;
        QProcess toggler;
        toggler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        toggler.start(QCoreApplication::applicationFilePath(), childArguments(QStringLiteral("toggler")));
        toggler.waitForStarted();
        {
            Provider provider;
            provider.setProductIdentifier(sharedProduct);
            QElapsedTimer running;
            running.start();
            for (int i = 0; i < 1000 || running.elapsed() < 2000; ++i) {
                if (i < 1000)
                    provider.setSurveyInterval(i % 2 ? 30 : 60);
                QCoreApplication::processEvents();
                if (i >= 1000)
                    QThread::msleep(1);
            }
            provider.store();
            // The provider's own stored usage time is on disk once the pass's sync is.
            QElapsedTimer waiting;
            waiting.start();
            while ((ownUsage = storedValue(productFile(sharedProduct), QStringLiteral("ApplicationTime")).toInt()) < 2
                   && waiting.elapsed() < 5000)
                QCoreApplication::processEvents();

            toggler.write("finish\n");
            toggler.waitForReadyRead(30000);
            const bool done = toggler.readLine().trimmed() == "done";
            QElapsedTimer sinceDone;
            sinceDone.start();
            const bool atOnce = !provider.isEnabled();
            seenAtOnce += done && atOnce;
            if (!atOnce) {
                while (provider.isEnabled() && sinceDone.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                late << QStringLiteral("%1 ms").arg(sinceDone.elapsed());
            }
            toggler.waitForFinished();
        }
        const QString stored = storedValue(productFile(sharedProduct), QStringLiteral("ApplicationTime"));
        usage << QStringLiteral("%1/%2").arg(stored.isEmpty() ? QStringLiteral("-") : stored).arg(ownUsage);
        usageKept += ownUsage >= 2 && stored.toInt() >= ownUsage;
    }
    std::printf("usage time of 2 s or more stored by one process while another wrote, %d rounds: kept in %d "
                "(on disk at the end/stored)\n  %s\n",
                rounds, usageKept, qPrintable(usage.join(QLatin1Char(' '))));
    std::printf("the other process's final \"off\" seen at the first check after it ended: %d of %d%s%s\n", seenAtOnce,
                rounds, late.isEmpty() ? "" : "; late by ", qPrintable(late.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "child") == 0) {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argc > 3 ? argv[3] : ""));
    }
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    setIdentity();
    const QString only = app.arguments().value(1);
    if (only.isEmpty() || only == QLatin1String("ends"))
        measureEnds();
    if (only.isEmpty() || only == QLatin1String("starts"))
        measureStartCounts();
    if (only.isEmpty() || only == QLatin1String("sharing"))
        measureSharing();
    return 0;
}
