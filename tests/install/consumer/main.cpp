// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Prints the report of a start-count source, the library's version and a controller text
// in the user's language.

#include <MireloCore/FeedbackConfigUiController>
#include <MireloCore/MireloVersion>
#include <MireloCore/Provider>
#include <MireloCore/StartCountSource>

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

#if __has_include(<MireloCore/provider_p.h>)
#error "private headers must not be installed"
#endif

#if MIRELO_VERSION < MIRELO_VERSION_CHECK(6, 3, 0) || MIRELO_VERSION >= MIRELO_VERSION_CHECK(7, 0, 0)
#error "the version header does not match the package"
#endif

// Proves that an application can be built and run against the installed core library. Compilation
// already fails if a private header is within reach or if the version lies outside 6.3.0 up to,
// but not including, 7.0.0. At run time the exit code tells whether the report holds the start
// count, while the printed version and text are left for the caller to compare.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("consumer"));
    Vantora::Provider provider;
    provider.addDataSource(new Vantora::StartCountSource);
    QByteArray report;
    // Calls the method by name. If no method fits the name and argument types, the report stays
    // empty and the program returns 1.
    QMetaObject::invokeMethod(&provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                              Q_ARG(Vantora::Provider::TelemetryMode, Vantora::Provider::BasicUsageStatistics));
    const Vantora::FeedbackConfigUiController controller;
    QTextStream(stdout) << report << "\nversion " << MIRELO_VERSION_STRING << "\ntext "
                        << controller.telemetryName(Vantora::Provider::BasicSystemInformation) << '\n';
    return report.contains("startCount") ? 0 : 1;
}
