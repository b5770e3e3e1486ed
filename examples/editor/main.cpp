// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A small text editor that embeds Mirelo the way a desktop application would: a provider
// with the built-in data sources and the widget style, the feedback settings in a menu,
// and the encouragement popup over the main window.

#include "editorwindow.h"

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/openglinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>
#include <MireloCore/surveyinfo.h>
#include <MireloWidgets/styleinfosource.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtWidgets/QApplication>

using Vantora::Provider;

// Sets up everything on the stack, then hands control to the event loop. The command line is read
// first, because its values decide the provider's server and which offers are queued. Provider,
// sources and window follow in that order, and the window keeps only a pointer to the provider.
// Offers and the timed quit are merely scheduled here; they take effect once exec() runs.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("mirelo-editor"));
    app.setApplicationDisplayName(QStringLiteral("Mirelo Editor"));
    app.setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A text editor that asks its users for feedback."));
    parser.addHelpOption();
    const QCommandLineOption inviteOption(QStringLiteral("invite"),
                                          QStringLiteral("Show the encouragement to contribute at once."));
    // Naming a value as third argument makes the option take one, as in --survey <url>; --invite
    // names none and is a plain flag.
    const QCommandLineOption surveyOption(
        QStringLiteral("survey"), QStringLiteral("Offer a survey at this address at once."), QStringLiteral("url"));
    const QCommandLineOption serverOption(QStringLiteral("server"), QStringLiteral("The feedback server's address."),
                                          QStringLiteral("url"));
    const QCommandLineOption quitOption(QStringLiteral("quit-after"),
                                        QStringLiteral("Quit after this many milliseconds."), QStringLiteral("ms"));
    parser.addOptions({inviteOption, surveyOption, serverOption, quitOption});
    // Ends the process itself for --help or an unknown option, so nothing below runs then.
    parser.process(app);

    // Declared before the window so that it is destroyed after it: the window's pointer stays
    // valid for the window's whole life.
    Provider provider;
    provider.setProductIdentifier(QStringLiteral("org.example.mirelo-editor"));
    if (parser.isSet(serverOption))
        provider.setFeedbackServer(QUrl(parser.value(serverOption)));
    // Days here, but seconds for the usage time and delay below: 600 is ten minutes of use, and 30
    // is half a minute into a run.
    provider.setSubmissionInterval(7);
    provider.setApplicationStartsUntilEncouragement(5);
    provider.setApplicationUsageTimeUntilEncouragement(600);
    provider.setEncouragementDelay(30);
    // The provider takes ownership of each source, hence no delete in this function.
    provider.addDataSource(new Vantora::ApplicationVersionSource);
    provider.addDataSource(new Vantora::CompilerInfoSource);
    provider.addDataSource(new Vantora::CpuInfoSource);
    provider.addDataSource(new Vantora::LocaleInfoSource);
    provider.addDataSource(new Vantora::OpenGLInfoSource);
    provider.addDataSource(new Vantora::PlatformInfoSource);
    provider.addDataSource(new Vantora::QPAInfoSource);
    provider.addDataSource(new Vantora::QtVersionSource);
    provider.addDataSource(new Vantora::ScreenInfoSource);
    provider.addDataSource(new Vantora::StartCountSource);
    provider.addDataSource(new Vantora::UsageTimeSource);
    provider.addDataSource(new Vantora::StyleInfoSource);

    // The window is created after the sources, since the settings read them.
    EditorWindow window(&provider);
    window.show();

    // Queued, so that the offers arrive once the window has its size.
    if (parser.isSet(inviteOption))
        QMetaObject::invokeMethod(&provider, &Provider::showEncouragementMessage, Qt::QueuedConnection);
    if (parser.isSet(surveyOption)) {
        Vantora::SurveyInfo survey;
        // A fresh id on each run makes every offer a different survey.
        survey.setUuid(QUuid::createUuid());
        survey.setUrl(QUrl(parser.value(surveyOption)));
        // Emits the signal directly, bypassing the provider's own survey selection. The survey is
        // captured by value because this block ends before the queued call runs.
        QMetaObject::invokeMethod(
            &provider, [&provider, survey] { Q_EMIT provider.surveyAvailable(survey); }, Qt::QueuedConnection);
    }
    // Text that is not a number converts to 0, which quits as soon as the event loop starts.
    if (parser.isSet(quitOption))
        QTimer::singleShot(parser.value(quitOption).toInt(), &app, &QCoreApplication::quit);
    return app.exec();
}
