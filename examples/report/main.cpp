// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Shows what an application using Mirelo would report: the registered data sources and
// the report for one telemetry mode, exactly as it would be sent to the feedback server.

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/openglinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/propertyratiosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/selectionratiosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include "submitonce.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QStandardItemModel>

#include <cstdio>

using Vantora::Provider;

namespace {

// Prints a provider's data sources and its report for one telemetry mode, or submits that report
// once. The command line is checked completely before the provider exists, so wrong usage leaves
// through fail() without a report being built. After that the sources are registered, and main()
// either hands the provider to submitOnce() or fetches the JSON and prints it without starting an
// event loop. The meta-enum of the telemetry modes supplies both the names in the help and error
// texts and the check of the argument, so the two cannot drift apart.
QStringList modeNames()
{
    const QMetaEnum modes = QMetaEnum::fromType<Provider::TelemetryMode>();
    QStringList names;
    for (int i = 0; i < modes.keyCount(); ++i)
        names << QString::fromLatin1(modes.key(i));
    return names;
}

// Returns the status instead of exiting, so main() can write "return fail(...)" and its local
// objects are still destroyed. The 2 sets wrong usage apart from the 1 that submitOnce() returns
// for a failed submission.
int fail(const QString &message)
{
    QTextStream(stderr) << message << "\nTry 'mirelo-report --help' for more information.\n";
    return 2;
}

// A command-line tool runs where no display may be: without one, and unless the user chose a
// platform, draw nothing on the offscreen platform instead of failing to connect.
void chooseOffscreenWithoutDisplay()
{
    // An empty variable counts the same as an unset one, so DISPLAY="" also means no display. A
    // non-empty QT_QPA_PLATFORM is left as it is.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// A selection source has no name of its own, and a source without one is listed without a
// name among the data sources.
class NamedSelectionRatioSource : public Vantora::SelectionRatioSource
{
public:
    // The model and the id go straight to the base class; only the name is kept here, for name()
    // to return.
    NamedSelectionRatioSource(QItemSelectionModel *selectionModel, const QString &id, const QString &name)
        : SelectionRatioSource(selectionModel, id)
        , sourceName(name)
    {}
    QString name() const override { return sourceName; }

private:
    const QString sourceName;
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor reads QT_QPA_PLATFORM to pick the
    // platform plugin.
    chooseOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("mirelo-report"));
    app.setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the data sources an application registers with Mirelo and the report it would send "
                       "to the feedback server for the given telemetry mode, or, with --submit, sends it.\n\nModes: %1")
            .arg(modeNames().join(QStringLiteral(", "))));
    parser.addHelpOption();
    const QCommandLineOption productOption(
        QStringLiteral("product"), QStringLiteral("The product identifier (default: org.example.mirelo-report)."),
        QStringLiteral("id"));
    parser.addOption(productOption);
    const QCommandLineOption submitOption(
        QStringLiteral("submit"),
        QStringLiteral("Submit the report once to the feedback server at <url>, print the survey it offers and exit."),
        QStringLiteral("url"));
    parser.addOption(submitOption);
    parser.addPositionalArgument(QStringLiteral("mode"),
                                 QStringLiteral("Telemetry mode of the report, e.g. BasicUsageStatistics."));
    // parse() reports errors to the caller, where process() would end the program with its own
    // status. In return, --help has to be handled by hand below; showHelp() prints the text and
    // exits with 0.
    if (!parser.parse(app.arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    const QStringList arguments = parser.positionalArguments();
    // Both no mode and several modes are refused, so arguments.first() below has an element to
    // read.
    if (arguments.size() != 1)
        return fail(arguments.isEmpty() ? QStringLiteral("Name a telemetry mode.")
                                        : QStringLiteral("Name exactly one telemetry mode."));
    // The flag tells an unknown name apart from a real value, since keyToValue() returns -1 for a
    // failed lookup. The match is case-sensitive: "BasicUsageStatistics" is found,
    // "basicusagestatistics" is not.
    bool known = false;
    const int mode =
        QMetaEnum::fromType<Provider::TelemetryMode>().keyToValue(arguments.first().toLatin1().constData(), &known);
    if (!known)
        return fail(QStringLiteral("Unknown telemetry mode '%1'; known modes: %2.")
                        .arg(arguments.first(), modeNames().join(QStringLiteral(", "))));

    // Strict mode makes a malformed address invalid instead of repairing it. The scheme is tested
    // as well because a valid URL need not be a web address: "localhost:8080" parses with the
    // scheme "localhost" and is refused. Without --submit the value is empty, and the result is
    // ignored.
    const QUrl server(parser.value(submitOption), QUrl::StrictMode);
    const bool httpServer = server.scheme() == QLatin1String("http") || server.scheme() == QLatin1String("https");
    if (parser.isSet(submitOption) && (!server.isValid() || !httpServer))
        return fail(QStringLiteral("'%1' is not an http or https address.").arg(parser.value(submitOption)));

    Provider provider;
    if (parser.isSet(productOption))
        provider.setProductIdentifier(parser.value(productOption));
    provider.addDataSource(new Vantora::StartCountSource);
    provider.addDataSource(new Vantora::UsageTimeSource);
    provider.addDataSource(new Vantora::ApplicationVersionSource);
    provider.addDataSource(new Vantora::CompilerInfoSource);
    provider.addDataSource(new Vantora::CpuInfoSource);
    provider.addDataSource(new Vantora::LocaleInfoSource);
    provider.addDataSource(new Vantora::OpenGLInfoSource);
    provider.addDataSource(new Vantora::PlatformInfoSource);
    provider.addDataSource(new Vantora::QPAInfoSource);
    provider.addDataSource(new Vantora::QtVersionSource);
    provider.addDataSource(new Vantora::ScreenInfoSource);

    // Usage sources measure how long something of the application holds each value: here
    // the layout direction, and the folder selected in a (hidden) folder list.
    auto direction = new Vantora::PropertyRatioSource(&app, "layoutDirection", QStringLiteral("layoutDirection"));
    direction->setName(QStringLiteral("Layout direction"));
    direction->setDescription(QStringLiteral("How long the application was used in each layout direction."));
    direction->addValueMapping(int(Qt::LeftToRight), QStringLiteral("left-to-right"));
    direction->addValueMapping(int(Qt::RightToLeft), QStringLiteral("right-to-left"));
    provider.addDataSource(direction);

    QStandardItemModel folders;
    // appendRow() gives the model ownership of the items, so they are not deleted here.
    for (const char *folder : {"Inbox", "Drafts", "Sent"})
        folders.appendRow(new QStandardItem(QString::fromLatin1(folder)));
    QItemSelectionModel selection(&folders);
    // No view exists to make a selection, so row 0, "Inbox", is selected in code.
    selection.select(folders.index(0, 0), QItemSelectionModel::Select);
    auto selectedFolder =
        new NamedSelectionRatioSource(&selection, QStringLiteral("folder"), QStringLiteral("Selected folder"));
    selectedFolder->setDescription(QStringLiteral("How long each folder was selected."));
    provider.addDataSource(selectedFolder);

    // submitOnce() runs the event loop itself and returns the exit status, so the printing below
    // is skipped.
    if (parser.isSet(submitOption))
        return submitOnce(provider, server, Provider::TelemetryMode(mode));

    QByteArray report;
    // jsonData is called by name through the meta-object system. The provider lives in this
    // thread, so the call is direct and the report is filled in when it returns; a queued call
    // could not deliver a return value.
    QMetaObject::invokeMethod(&provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                              Q_ARG(Vantora::Provider::TelemetryMode, Provider::TelemetryMode(mode)));

    QTextStream out(stdout);
    out << "Data sources of " << provider.productIdentifier() << ":\n"
        << provider.describeDataSources() << "\nReport at " << arguments.first() << ":\n"
        << QString::fromUtf8(report);
    return 0;
}
