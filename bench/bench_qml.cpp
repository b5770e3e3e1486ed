// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Creating a provider with 12 sources from a QML document, against creating the same
// provider and sources in C++, in the same run.

#include "benchtiming.h"
#include "fixedsource.h"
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

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <cstdio>
#include <memory>

using namespace Vantora;
using MireloBench::medianNanoseconds;

namespace {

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

void createInCpp()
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
    provider->addDataSource(new MireloTest::FixedSource(QStringLiteral("custom"), Provider::DetailedUsageStatistics,
                                                        QVariantMap{{QStringLiteral("size"), 3}},
                                                        QStringLiteral("A value of the application.")));
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QGuiApplication app(argc, argv);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData(document, QUrl(QStringLiteral("file:///bench.qml")));
    if (component.isError()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto createInQml = [&] {
        std::unique_ptr<QObject> provider(component.create());
        if (!provider || qobject_cast<Provider *>(provider.get())->dataSources().size() != 12)
            qFatal("the document did not create a provider with 12 sources");
    };

    const int runs = 300;
    medianNanoseconds(30, createInCpp);
    medianNanoseconds(30, createInQml);
    const double cppNs = medianNanoseconds(runs, createInCpp);
    const double qmlNs = medianNanoseconds(runs, createInQml);
    std::printf("provider with 12 sources: QML document %.1f us, C++ %.1f us, ratio %.2f (goal <= 2)\n", qmlNs / 1000,
                cppNs / 1000, qmlNs / cppNs);
    return 0;
}
