// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// data() of every built-in source, against building a one-entry map measured in the same run.

#include "benchtiming.h"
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
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Vantora;

namespace {

//! Median time of one call of  work in microseconds.
double medianMicroseconds(const std::function<void()> &work)
{
    return MireloBench::medianNanosecondsPerCall(work) / 1000;
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QGuiApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));
    app.setApplicationVersion(QStringLiteral("1.2.3"));

    Provider provider;
    auto startCount = new StartCountSource;
    auto usageTime = new UsageTimeSource;
    provider.addDataSource(startCount);
    provider.addDataSource(usageTime);

    ApplicationVersionSource applicationVersion;
    CompilerInfoSource compiler;
    CpuInfoSource cpu;
    LocaleInfoSource locale;
    PlatformInfoSource platform;
    QPAInfoSource qpa;
    QtVersionSource qtVersion;
    ScreenInfoSource screens;
    OpenGLInfoSource opengl;
    const std::vector<AbstractDataSource *> sources{
        startCount, usageTime, &applicationVersion, &compiler, &cpu,   &locale,
        &platform,  &qpa,      &qtVersion,          &screens,  &opengl};

    QVariant sink;
    const auto oneEntryMap = [&] { sink = QVariantMap{{QStringLiteral("value"), 1}}; };
    medianMicroseconds(oneEntryMap); // warm-up
    const double baseline = medianMicroseconds(oneEntryMap);
    const QVariantMap gl = opengl.data().toMap();
    std::printf("platform %s, %lld screen(s), OpenGL type %s, renderer \"%s\"\n",
                qPrintable(QGuiApplication::platformName()), qint64(QGuiApplication::screens().size()),
                qPrintable(gl.value(QStringLiteral("type")).toString()),
                qPrintable(gl.value(QStringLiteral("renderer")).toString()));
    std::printf("baseline: one-entry QVariantMap %.3f us\n", baseline);
    // Platforms without OpenGL warn on every failed context creation; keep the output readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::printf("%-20s %12s %12s\n", "source", "us/data()", "x baseline");
    for (AbstractDataSource *source : sources) {
        const double us = medianMicroseconds([&] { sink = source->data(); });
        std::printf("%-20s %12.3f %12.1f\n", qPrintable(source->id()), us, us / baseline);
    }

    // What the OpenGL source spends before it reads a single string.
    const double contextOnly = medianMicroseconds([&] {
        QOpenGLContext context;
        if (!context.create())
            return;
        QWindow window;
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.create();
        context.makeCurrent(&window);
        context.doneCurrent();
    });
    std::printf("%-20s %12.3f %12.1f\n", "(context+window)", contextOnly, contextOnly / baseline);
    return 0;
}
