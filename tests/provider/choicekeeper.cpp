// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A child process for tst_settingspersistence: makes one choice and then ends the way
// its argument says, so the test can see what reached the disk.
//   sync:    reports "synced" once the choice is written, then waits to be killed
//   quit:    quits the event loop right after the choice and ends without destructors
//   destroy: deletes the provider right after the choice and ends without destructors
//   child:   the provider is a child of the application object, deleted with it at the end of main()
//   static:  the provider is held in a static, deleted after main() among the static objects

#include "provider/provider_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdio>
#include <unistd.h>

using namespace Vantora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationName(QStringLiteral("app"));
    const QString how = app.arguments().value(1);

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
    provider->setTelemetryMode(Provider::DetailedUsageStatistics);

    if (how == QLatin1String("sync")) {
        QObject::connect(ProviderPrivate::get(provider)->productStore.get(), &SettingsStore::synced, &app, [](bool ok) {
            std::printf(ok ? "synced\n" : "failed\n");
            std::fflush(stdout);
        });
        return app.exec();
    }
    if (how == QLatin1String("quit")) {
        app.exec();
        ::_exit(0);
    }
    if (how == QLatin1String("child") || how == QLatin1String("static"))
        return 0;
    delete provider;
    ::_exit(0);
}
