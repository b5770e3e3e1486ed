// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Creating a provider with 12 sources from a QML document, against creating the same
// provider and sources in C++, in the same run; and deleting each, timed apart. The
// provider's storage thread finishes the start's writes between the two, outside both
// timings, so creation times only creation and deletion only deletion.

#include "benchtiming.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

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

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace Vantora;
using MireloBench::median;

namespace {

// Two creators build the same provider, one by instantiating this document and one by direct C++
// calls, and one timing routine runs both. Each run records one creation and one deletion sample,
// with the storage work settled between them. The document is compiled once beforehand, so the QML
// figure covers instantiation and not parsing. After a discarded warm-up the two creators
// alternate, and the medians of their samples are compared.
const QByteArray document = R"(
import org.nordra.mirelo 1.0
Provider {
    productIdentifier: "org.nordra.mirelo.bench"
    ApplicationVersionSource {}
    CompilerInfoSource {}
    CpuInfoSource {}
    LocaleInfoSource {}
    OpenGLInfoSource {}
    PlatformInfoSource {}
    QPAInfoSource {}
    QtVersionSource {}
    ScreenInfoSource {}
    StartCountSource {}
    UsageTimeSource {}
    PropertySource { sourceId: "custom"; description: "A value of the application."; data: ({ size: 3 }) }
}
)";

// Has to mirror the document: the same product identifier and the same 12 sources in the same
// order, or the ratio compares different work. It returns a QObject pointer so that it fits the
// same function type as the QML creator.
std::unique_ptr<QObject> createInCpp()
{
    auto provider = std::make_unique<Provider>();
    provider->setProductIdentifier(QStringLiteral("org.nordra.mirelo.bench"));
    provider->addDataSource(new ApplicationVersionSource);
    provider->addDataSource(new CompilerInfoSource);
    provider->addDataSource(new CpuInfoSource);
    provider->addDataSource(new LocaleInfoSource);
    provider->addDataSource(new OpenGLInfoSource);
    provider->addDataSource(new PlatformInfoSource);
    provider->addDataSource(new QPAInfoSource);
    provider->addDataSource(new QtVersionSource);
    provider->addDataSource(new ScreenInfoSource);
    provider->addDataSource(new StartCountSource);
    provider->addDataSource(new UsageTimeSource);
    // Takes the place of the document's PropertySource, with the same identifier, description and
    // data.
    provider->addDataSource(new MireloTest::FixedSource(QStringLiteral("custom"), Provider::DetailedUsageStatistics,
                                                        QVariantMap{{QStringLiteral("size"), 3}},
                                                        QStringLiteral("A value of the application.")));
    return provider;
}

// Samples in nanoseconds; each run appends one to both lists.
struct Timings
{
    std::vector<qint64> creation;
    std::vector<qint64> deletion;
};

void createAndDelete(const std::function<std::unique_ptr<QObject>()> &create, Timings &timings)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QObject> provider = create();
    timings.creation.push_back(timer.nsecsElapsed());
    // The start's writes, and the sync the event loop schedules for them.
    auto *typed = qobject_cast<Provider *>(provider.get());
    // Settling on both sides of the event pass matters: the pass can start a sync, and the second
    // call waits for it so that it doesn't run into the deletion timing.
    MireloTest::settle(typed);
    QCoreApplication::processEvents();
    MireloTest::settle(typed);
    // Restarting here leaves the settling time out of the deletion sample.
    timer.restart();
    provider.reset();
    timings.deletion.push_back(timer.nsecsElapsed());
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QGuiApplication app(argc, argv);

    QQmlEngine engine;
    // The import path must be known before setData(), which resolves the document's import.
    engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    // The URL only gives the in-memory text a base address and a name for error messages; the
    // document itself comes from the byte array.
    component.setData(document, QUrl(QStringLiteral("file:///bench.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto createInQml = [&] {
        // create() hands ownership to the caller, so the unique_ptr deletes the provider just as
        // it does for the C++ one.
        std::unique_ptr<QObject> provider(component.create());
        // A document that yields fewer or more sources would make the ratio meaningless, so the
        // run aborts. This check is inside the timed creation.
        if (!provider || qobject_cast<Provider *>(provider.get())->dataSources().size() != 12)
            qFatal("the document did not create a provider with 12 sources");
        return provider;
    };

    const int runs = 300;
    Timings cpp, qml;
    for (int i = 0; i < 30; ++i) {
        createAndDelete(createInCpp, cpp);
        createAndDelete(createInQml, qml);
    }
    // Drops the 30 warm-up samples of each kind, so the medians come from the 300 measured runs
    // alone.
    cpp = Timings();
    qml = Timings();
    // Interleaved, so that both see the same state of the disk.
    for (int i = 0; i < runs; ++i) {
        createAndDelete(createInCpp, cpp);
        createAndDelete(createInQml, qml);
    }
    // Nanoseconds to microseconds.
    const double cppUs = median(cpp.creation) / 1000;
    const double qmlUs = median(qml.creation) / 1000;
    std::printf("creating a provider with 12 sources: QML document %.1f us, C++ %.1f us, ratio %.2f (goal <= 2)\n",
                qmlUs, cppUs, qmlUs / cppUs);
    std::printf("deleting it, storage thread idle: QML %.1f us, C++ %.1f us, ratio %.2f\n", median(qml.deletion) / 1000,
                median(cpp.deletion) / 1000, median(qml.deletion) / median(cpp.deletion));
    return 0;
}
