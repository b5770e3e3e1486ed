// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// data() of every built-in source against a floor that does the same work directly: the
// same Qt calls building the same value, or, for a source that keeps its value after the
// first call, copying the kept value. The first call of each source is shown apart.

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

#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace Vantora;

namespace {

//! Median time of one call of \a work in microseconds.
double medianMicroseconds(const std::function<void()> &work)
{
    // The helper answers in nanoseconds per call; dividing by 1000 gives the microseconds the
    // whole table is printed in.
    return MireloBench::medianNanosecondsPerCall(work) / 1000;
}

//! Median times of one call of \a subject and of \a floor in microseconds, sampled in turn.
std::pair<double, double> medianMicroseconds(const std::function<void()> &subject, const std::function<void()> &floor)
{
    // The medians come back in the order of the braces, so index 0 is the subject and index 1 the
    // floor; swapping them here would turn the printed ratio upside down. Sampling in turn lets a
    // drift in machine speed touch both alike.
    const std::vector<double> medians = MireloBench::interleavedMediansPerCall({subject, floor});
    return {medians[0] / 1000, medians[1] / 1000};
}

// Used twice in main(): once to make the map that the platform row's floor copies, and timed by
// itself for the last row.
QVariantMap readPlatform()
{
    return QVariantMap{{QStringLiteral("os"), QSysInfo::productType()},
                       {QStringLiteral("version"), QSysInfo::productVersion()}};
}

// Answers a QVariant, not a list, so that the function can stand in the table as a floor directly.
// It holds one map per screen, and an empty list where there are no screens.
QVariant readScreens()
{
    QVariantList screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all) {
        const QSize size = screen->size();
        // The dots per inch are rounded to a whole number: 95.99 is stored as 96.
        screens.push_back(QVariantMap{{QStringLiteral("width"), size.width()},
                                      {QStringLiteral("height"), size.height()},
                                      {QStringLiteral("dpi"), qRound(screen->physicalDotsPerInch())},
                                      {QStringLiteral("devicePixelRatio"), screen->devicePixelRatio()}});
    }
    return screens;
}

// Builds and tears down a context and a window on every call, so that cost is part of the floor.
// Both failures, no context or a context that can't be made current, end in the same one-entry
// map.
QVariant readOpenGL()
{
    QOpenGLContext context;
    if (!context.create())
        return QVariantMap{{QStringLiteral("type"), QStringLiteral("none")}};
    QWindow window;
    // The surface type has to be set before create(), which makes the native window with it. The
    // window is never shown; makeCurrent() only needs its surface.
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.create();
    if (!context.makeCurrent(&window))
        return QVariantMap{{QStringLiteral("type"), QStringLiteral("none")}};
    QOpenGLFunctions *functions = context.functions();
    QVariantMap info;
    // The keys are the enum values in decimal, GL_VENDOR (0x1F00) becoming "7936", because only
    // the work counts here and the map is never printed. A null answer from glGetString() becomes
    // a null QString.
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION})
        info.insert(QString::number(name),
                    QString::fromLocal8Bit(reinterpret_cast<const char *>(functions->glGetString(name))));
    // The strings have been copied into the map by now, so nothing in it depends on the context
    // any longer.
    context.doneCurrent();
    return info;
}

//! One source and the same work done without it.
struct Measured
{
    // Not owned: main() keeps the object alive for as long as the table is used.
    AbstractDataSource *source;
    std::function<QVariant()> floor;
    //! What the floor does, for the table.
    const char *floorWork;
    // In microseconds. The table's initializers leave it out; main() fills it in before the
    // medians are taken.
    double firstCall = 0;
};

} // namespace

// Goes over one table twice: first a single timed call of each source, then the medians of
// repeated calls next to the floor. The passes must stay in this order, or the first calls would
// no longer be first.
int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QGuiApplication app(argc, argv);
    // Set before the provider is constructed, since its default product is derived from the
    // application's identity.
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

    int launches = 1;
    QElapsedTimer running;
    running.start();
    const QVariantMap keptPlatform = readPlatform();
    // The order here is the order of the first calls and of the printed rows. Some floors capture
    // main()'s locals by reference, so those have to outlive the table.
    std::vector<Measured> measured{
        {startCount,
         [&] {
             return QVariant(QVariantMap{{QStringLiteral("value"), launches}});
         },
         "one-entry map of an int"},
        {usageTime,
         [&] {
             // Whole seconds by integer division: 2999 ms gives 2.
             return QVariant(QVariantMap{{QStringLiteral("value"), int(running.elapsed() / 1000)}});
         },
         "one-entry map of a timer's seconds"},
        {&applicationVersion,
         [] {
             return QVariant(QVariantMap{{QStringLiteral("value"), QCoreApplication::applicationVersion()}});
         },
         "map of applicationVersion()"},
        {&compiler,
         [] {
             // The values need not match the real compiler; they only give the map two strings to
             // hold.
             return QVariant(QVariantMap{{QStringLiteral("type"), QStringLiteral("GCC")},
                                         {QStringLiteral("version"), QStringLiteral("12.2")}});
         },
         "map of two literals"},
        {&cpu,
         [] {
             return QVariant(QVariantMap{{QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture()},
                                         {QStringLiteral("count"), QThread::idealThreadCount()}});
         },
         "map of QSysInfo and QThread"},
        {&locale,
         [] {
             // A default-constructed QLocale is the application's default locale. It hides the
             // source of the same name outside, which this lambda does not capture.
             const QLocale locale;
             return QVariant(QVariantMap{{QStringLiteral("region"), QLocale::territoryToString(locale.territory())},
                                         {QStringLiteral("language"), QLocale::languageToString(locale.language())}});
         },
         "map of QLocale's names"},
        {&platform, [&] { return QVariant(keptPlatform); }, "copy of a kept map"},
        {&qpa,
         [] {
             return QVariant(QVariantMap{{QStringLiteral("name"), QGuiApplication::platformName()}});
         },
         "map of platformName()"},
        {&qtVersion,
         [] {
             return QVariant(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(qVersion())}});
         },
         "map of qVersion()"},
        {&screens, readScreens, "list of the screens' maps"},
        {&opengl, readOpenGL, "context, window, four strings"},
    };

    // Platforms without OpenGL warn on every failed context creation; keep the output readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Before anything else reads the same facts, so that each first call pays what an
    // application's first report pays.
    QVariant sink;
    // Taken by reference, so that the time lands in the table itself and not in a copy.
    for (Measured &entry : measured) {
        QElapsedTimer timer;
        timer.start();
        sink = entry.source->data();
        // Converted to double before the division, so 1234 ns is kept as 1.234 and not cut to 1.
        entry.firstCall = double(timer.nsecsElapsed()) / 1000;
    }

    // Called only after the loop above has recorded this source's first call. A key missing from
    // the map prints as an empty text.
    const QVariantMap gl = opengl.data().toMap();
    std::printf("platform %s, %lld screen(s), OpenGL type %s, renderer \"%s\"\n",
                qPrintable(QGuiApplication::platformName()), qint64(QGuiApplication::screens().size()),
                qPrintable(gl.value(QStringLiteral("type")).toString()),
                qPrintable(gl.value(QStringLiteral("renderer")).toString()));
    std::printf("data() of each source, median per call, against a floor doing the same work directly;\n"
                "first: the source's first call in this process, one sample\n");
    std::printf("%-20s %10s %10s %10s %8s  %s\n", "source", "first us", "data() us", "floor us", "x floor",
                "floor work");
    for (const Measured &entry : measured) {
        // Both sides assign to the same sink, so storing the result and dropping the previous one
        // is paid by the source and the floor alike.
        const auto [us, floor] =
            medianMicroseconds([&] { sink = entry.source->data(); }, [&] { sink = entry.floor(); });
        // A ratio above 1 is what the source costs beyond its floor: 0.600 us against 0.400 us
        // prints 1.50.
        std::printf("%-20s %10.3f %10.3f %10.3f %8.2f  %s\n", qPrintable(entry.source->id()), entry.firstCall, us,
                    floor, us / floor, entry.floorWork);
    }
    // The platform source reads the OS release file on its first call only.
    const double reading = medianMicroseconds([&] { sink = readPlatform(); });
    // Empty texts fill the columns that have no value here and keep the time under "floor us".
    std::printf("%-20s %10s %10s %10.3f %8s  %s\n", "(platform read)", "", "", reading, "",
                "what its first call does, every time");
    return 0;
}
