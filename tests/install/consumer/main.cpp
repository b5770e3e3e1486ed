// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/provider.h>
#include <MireloCore/startcountsource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

#include <cstdio>

#if __has_include(<MireloCore/provider_p.h>)
#error "private headers must not be installed"
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("consumer"));
    Vantora::Provider provider;
    provider.addDataSource(new Vantora::StartCountSource);
    QByteArray report;
    QMetaObject::invokeMethod(&provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                              Q_ARG(Vantora::Provider::TelemetryMode, Vantora::Provider::BasicUsageStatistics));
    QTextStream(stdout) << report;
    return report.contains("startCount") ? 0 : 1;
}
