// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A provider in a child process of its own, for the tests of how a process ends and of two
// processes sharing one product's settings. The first argument says what it does:
//   sync:    makes a choice, says "synced" once it is written, then waits to be killed
//   quit:    makes a choice, quits the event loop and ends without destructors
//   destroy: makes a choice, deletes the provider and ends without destructors
//   child:   makes a choice; the provider, a child of the application object, goes with it
//            at the end of main()
//   static:  makes a choice; the provider, a static, goes after main() with the static objects
//   exit-after-pass, exit-before-pass: makes a choice and calls exit() after one pass of
//            the event loop, or before any
//   exit-in-slot: makes a choice in a slot of the running event loop and calls exit() there
//   leaked:  makes a choice and returns from main() after one pass, the provider never deleted
//   start:   counts one start of the shared product (productprocess.h)
//   toggle:  changes its telemetry mode and the kill switch 1,000 times, until told to end

#include "productprocess.h"

#include "provider/provider_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace Vantora;

namespace {

//! A provider never deleted, still reachable so that the leak checker takes it for none.
Provider *kept = nullptr;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationName(QStringLiteral("app"));
    const QString how = app.arguments().value(1);

    if (how == QLatin1String("start"))
        return MireloTest::startSharedProductOnce();
    if (how == QLatin1String("toggle"))
        return MireloTest::toggleSharedProduct(1000);

    Provider *provider = nullptr;
    if (how == QLatin1String("static")) {
        static Provider staticProvider;
        provider = &staticProvider;
    } else {
        provider = new Provider(how == QLatin1String("child") ? &app : nullptr);
    }
    if (how == QLatin1String("quit")) {
        // Queued before the choice, so the loop ends before any background sync is started.
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    if (how == QLatin1String("exit-in-slot")) {
        kept = provider;
        QTimer::singleShot(0, &app, [provider] {
            provider->setTelemetryMode(Provider::DetailedUsageStatistics);
            std::exit(0);
        });
        return app.exec();
    }
    provider->setTelemetryMode(Provider::DetailedUsageStatistics);

    if (how == QLatin1String("sync")) {
        QObject::connect(ProviderPrivate::get(provider)->productSettings.get(), &SettingsFile::synced, &app,
                         [](bool ok) { say(ok ? "synced" : "failed"); });
        return app.exec();
    }
    if (how == QLatin1String("quit")) {
        app.exec();
        ::_exit(0);
    }
    if (how == QLatin1String("child") || how == QLatin1String("static"))
        return 0;
    if (how.startsWith(QLatin1String("exit")) || how == QLatin1String("leaked")) {
        kept = provider;
        if (how != QLatin1String("exit-before-pass"))
            QCoreApplication::processEvents();
        if (how == QLatin1String("leaked"))
            return 0;
        std::exit(0);
    }
    delete provider;
    ::_exit(0);
}
