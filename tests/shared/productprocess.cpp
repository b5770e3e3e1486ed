// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "productprocess.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>

#include <cstdio>
#include <memory>

#include <unistd.h>

using namespace Vantora;

// Both functions play another process working on sharedProduct, each through a Provider of its own
// that lives while an event loop runs. The first runs the application's loop; the second drives a
// local loop from a timer and destroys its provider before it reports on standard output.
int MireloTest::startSharedProductOnce()
{
    Provider provider;
    provider.setProductIdentifier(sharedProduct);
    // Queued because quit() has no effect before exec() has started the loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return QCoreApplication::exec();
}

int MireloTest::toggleSharedProduct(int changes)
{
    auto provider = std::make_unique<Provider>();
    provider->setProductIdentifier(sharedProduct);
    int made = 0;
    bool finishing = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        // The input is not read, so an enabled notifier would keep firing.
        input.setEnabled(false);
        finishing = true;
    });
    QEventLoop loop;
    QTimer pass;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (made < changes) {
            ++made;
            // made is already counted up: change 1 sets basic statistics and setEnabled(false),
            // change 2 detailed statistics and setEnabled(true).
            provider->setTelemetryMode(made % 2 ? Provider::BasicUsageStatistics : Provider::DetailedUsageStatistics);
            provider->setEnabled(made % 2 == 0);
        } else if (finishing) {
            provider->setEnabled(false);
            loop.quit();
        } else {
            // An interval of 0 would keep the processor busy while waiting for input.
            pass.setInterval(1);
        }
    });
    pass.start(0);
    loop.exec();
    provider.reset();
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
