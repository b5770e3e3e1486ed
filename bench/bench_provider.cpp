// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Report assembly, provider start-up and the provider's thread while its storage thread
// syncs, each against a floor that does the same work, measured in the same run with the
// samples of each and its floor taken in turn.

#include "benchtiming.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#endif

using namespace Vantora;
using MireloBench::median;

namespace {

QVariantMap sourceValue(int i)
{
    return QVariantMap{{QStringLiteral("value"), i},
                       {QStringLiteral("name"), QStringLiteral("source number %1").arg(i)},
                       {QStringLiteral("ratio"), i / 7.0},
                       {QStringLiteral("enabled"), i % 2 == 0}};
}

void reportAssembly()
{
    Provider provider;
    std::vector<QVariantMap> values;
    QStringList ids;
    for (int i = 0; i < 50; ++i) {
        values.push_back(sourceValue(i));
        ids.push_back(QStringLiteral("source%1").arg(i, 2, 10, QLatin1Char('0')));
        provider.addDataSource(new MireloTest::FixedSource(ids.back(), Provider::BasicUsageStatistics, values.back()));
    }
    auto d = ProviderPrivate::get(&provider);

    QByteArray sink;
    // Qt's own path from the values: converted through fromVariantMap(), then written.
    auto converted = [&] {
        QJsonObject report;
        for (int i = 0; i < 50; ++i)
            report.insert(ids[i], QJsonObject::fromVariantMap(values[i]));
        sink = QJsonDocument(report).toJson(QJsonDocument::Indented);
    };
    // The floor: Qt's writer alone, on a document made beforehand.
    QJsonObject ready;
    for (int i = 0; i < 50; ++i)
        ready.insert(ids[i], QJsonObject::fromVariantMap(values[i]));
    const QJsonDocument readyDocument(ready);
    auto written = [&] { sink = readyDocument.toJson(QJsonDocument::Indented); };
    // Sampling every source, converting and writing.
    auto assembled = [&] { sink = d->jsonData(Provider::DetailedUsageStatistics); };

    MireloBench::interleavedMedians(200, {converted, written, assembled});
    const std::vector<double> medians = MireloBench::interleavedMedians(2000, {converted, written, assembled});
    const double convertedNs = medians[0];
    const double writtenNs = medians[1];
    const double assembledNs = medians[2];
    std::printf("report of 50 sources: jsonData (sample, convert, write) %.1f us; floor, Qt's writer on a ready "
                "document %.1f us, ratio %.2f; Qt's fromVariantMap and writer %.1f us, ratio %.2f (goal <= 1.3)\n",
                assembledNs / 1000, writtenNs / 1000, assembledNs / writtenNs, convertedNs / 1000,
                assembledNs / convertedNs);
}

void addSources(Provider &provider)
{
    for (int i = 0; i < 12; ++i)
        provider.addDataSource(new MireloTest::FixedSource(QStringLiteral("source%1").arg(i),
                                                           Provider::BasicUsageStatistics, QVariantMap()));
}

// An application with a product identifier of its own, not the default one derived from
// its name; the constructor counts a start in the default product too.
const QString ownProduct = QStringLiteral("org.example.bench.own");

struct StartTimes
{
    qint64 constructed = 0;
    qint64 switched = 0;
    qint64 added = 0;
    //! Until the first pass of the event loop is over: the application's thread.
    qint64 uiThread = 0;
    //! Until both starts are on disk.
    qint64 written = 0;
};

StartTimes startProvider()
{
    StartTimes times;
    QElapsedTimer timer;
    timer.start();
    Provider provider;
    times.constructed = timer.nsecsElapsed();
    provider.setProductIdentifier(ownProduct);
    times.switched = timer.nsecsElapsed();
    ProviderPrivate *d = ProviderPrivate::get(&provider);
    int synced = 0;
    for (SettingsFile *store : {d->productSettings.get(), d->leftProductSettings.get()})
        QObject::connect(store, &SettingsFile::synced, &provider, [&synced] { ++synced; });
    addSources(provider);
    times.added = timer.nsecsElapsed();
    QCoreApplication::processEvents();
    times.uiThread = timer.nsecsElapsed();
    while (synced < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.written = timer.nsecsElapsed();
    return times;
}

/*! The least a start can cost through QSettings: read the same three stores, the keys
 *  the provider reads there, and write and sync the two files the start writes, once each.
 */
struct StartFloor
{
    StartFloor()
        : defaultProduct(QStringLiteral("org.example.bench"))
        , globalKeys(Settings::global()->allKeys())
        , defaultKeys(Settings::product(defaultProduct)->allKeys())
        , ownKeys(Settings::product(ownProduct)->allKeys())
    {}

    //! Answers the time of the reads; \a whole is all of it.
    qint64 run(qint64 *whole = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        const auto global = Settings::global();
        const std::unique_ptr<QSettings> stores[] = {Settings::product(defaultProduct), Settings::product(ownProduct)};
        for (const QString &key : std::as_const(globalKeys))
            sink += global->value(key).isValid();
        const QStringList *keys[] = {&defaultKeys, &ownKeys};
        int k = 0;
        for (const auto &store : stores) {
            for (const QString &key : *keys[k++])
                sink += store->value(key).isValid();
        }
        const qint64 reads = timer.nsecsElapsed();
        for (const auto &store : stores) {
            const QString key = QStringLiteral("Mirelo/ApplicationStartCount");
            store->setValue(key, store->value(key).toInt() + 1);
            store->sync();
        }
        if (whole)
            *whole = timer.nsecsElapsed();
        return reads;
    }

    const QString defaultProduct;
    const QStringList globalKeys;
    const QStringList defaultKeys;
    const QStringList ownKeys;
    int sink = 0;
};

// Start-up as the application sees it (its thread, until the first pass of the event loop
// is over) and as a whole, until everything the start writes is on disk; in this process,
// with Qt's copies of the files warm, and as a process of its own.
void startUp()
{
    {
        // Give the product settings a realistic content first.
        Provider provider;
        provider.setProductIdentifier(ownProduct);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        provider.setSurveyInterval(90);
        addSources(provider);
        provider.store();
    }
    StartFloor floor;
    const int runs = 300;
    std::vector<qint64> uiThread, written, floorReads, floorWhole;
    std::vector<qint64> constructions, productSwitches, sourceAdditions, loopPasses;
    for (int i = 0; i < runs + 20; ++i) {
        // Interleaved, so that both see the same state of the disk.
        const StartTimes times = startProvider();
        qint64 whole = 0;
        const qint64 reads = floor.run(&whole);
        if (i < 20)
            continue;
        uiThread.push_back(times.uiThread);
        written.push_back(times.written);
        constructions.push_back(times.constructed);
        productSwitches.push_back(times.switched - times.constructed);
        sourceAdditions.push_back(times.added - times.switched);
        loopPasses.push_back(times.uiThread - times.added);
        floorReads.push_back(reads);
        floorWhole.push_back(whole);
    }
    const double writtenUs = median(written) / 1000;
    const double floorUs = median(floorWhole) / 1000;
    const double uiUs = median(uiThread) / 1000;
    const double readsUs = median(floorReads) / 1000;
    std::printf("provider start-up (own product, 12 sources), in this process: %.0f us until both starts are on disk; "
                "floor (read the three stores, write and sync the two files once each) %.0f us; ratio %.2f "
                "(goal <= 1.2)\n",
                writtenUs, floorUs, writtenUs / floorUs);
    std::printf("  UI thread %.0f us; the floor's reads %.0f us; ratio %.2f (goal <= 1.5)\n", uiUs, readsUs,
                uiUs / readsUs);
    std::printf("  UI thread by step: construction %.0f us, setProductIdentifier %.0f us, 12 sources %.0f us, "
                "event-loop pass %.0f us\n",
                median(constructions) / 1000, median(productSwitches) / 1000, median(sourceAdditions) / 1000,
                median(loopPasses) / 1000);

    // A process of its own for each, from its start to its end.
    std::vector<qint64> processes, floorProcesses;
    const auto runProcess = [](const char *what) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(what)});
        if (!process.waitForFinished() || process.exitCode() != 0)
            qFatal("the start-up process failed");
        return timer.nsecsElapsed();
    };
    for (int i = 0; i < 40; ++i) {
        processes.push_back(runProcess("--start-once"));
        floorProcesses.push_back(runProcess("--floor-once"));
    }
    const double processMs = median(processes) / 1e6;
    const double floorProcessMs = median(floorProcesses) / 1e6;
    std::printf("  as a process of its own (start, QCoreApplication, the start-up, until the process has ended): "
                "%.1f ms; the floor's process %.1f ms; ratio %.2f\n",
                processMs, floorProcessMs, processMs / floorProcessMs);
}

double percentile90(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return double(samples[samples.size() * 9 / 10]);
}

struct Contention
{
    double idleUs;
    double duringSyncUs;
};

/*! The provider's thread calling \a call again and again while its storage thread runs
 *  the sync \a startSync has made it start, of the file \a call uses, and as many times
 *  while the storage thread is idle; p90 of every call of each kind.
 */
Contention duringSync(Provider &provider, const std::function<void(int)> &call,
                      const std::function<void(int)> &startSync)
{
    constexpr int rounds = 200;
    std::vector<qint64> idle, busy;
    int value = 0;
    for (int i = 0; i < rounds + 20; ++i) {
        MireloTest::settle(&provider);
        startSync(i);
        QCoreApplication::processEvents();
        std::atomic<bool> synced{false};
        ProviderPrivate::get(&provider)->storage.run([&synced] { synced = true; });
        std::vector<qint64> during;
        QElapsedTimer timer;
        while (!synced) {
            timer.start();
            call(value++);
            during.push_back(timer.nsecsElapsed());
        }
        QCoreApplication::processEvents();
        MireloTest::settle(&provider);

        std::vector<qint64> quiet;
        for (size_t c = 0; c < during.size(); ++c) {
            timer.start();
            call(value++);
            quiet.push_back(timer.nsecsElapsed());
        }
        QCoreApplication::processEvents();
        if (i >= 20) {
            idle.insert(idle.end(), quiet.begin(), quiet.end());
            busy.insert(busy.end(), during.begin(), during.end());
        }
    }
    MireloTest::settle(&provider);
    return {percentile90(idle) / 1000, percentile90(busy) / 1000};
}

void printContention(const char *what, const Contention &c, const char *goal)
{
    std::printf("  %s: p90 %.1f us idle, %.1f us during a sync, ratio %.2f%s\n", what, c.idleUs, c.duringSyncUs,
                c.duringSyncUs / c.idleUs, goal);
}

// A setter, and the kill-switch check, while the storage thread syncs the file they use;
// once with the storage thread as it is and once as a batch thread.
void applicationThreadDuringSyncs()
{
    Provider provider;
    provider.setProductIdentifier(QStringLiteral("org.example.bench.contention"));
    addSources(provider);
    ProviderPrivate *d = ProviderPrivate::get(&provider);
    auto setter = [&](int i) { provider.setSurveyInterval(i % 2 ? 30 : 60); };
    auto productSync = [&](int i) { d->productSettings->setValue(QStringLiteral("Bench"), i); };
    auto check = [&](int) { Q_UNUSED(provider.isEnabled()); };
    auto globalSync = [&](int i) { d->globalSettings->setValue(QStringLiteral("Bench"), i); };

    for (const bool batch : {false, true}) {
#if defined(Q_OS_LINUX) && defined(SCHED_BATCH)
        d->storage.run([batch] {
            sched_param parameter{};
            pthread_setschedparam(pthread_self(), batch ? SCHED_BATCH : SCHED_OTHER, &parameter);
        });
#else
        if (batch)
            break;
#endif
        std::printf("application thread while the storage thread syncs (storage thread %s):\n",
                    batch ? "SCHED_BATCH" : "SCHED_OTHER, as shipped");
        printContention("setSurveyInterval", duringSync(provider, setter, productSync), " (goal <= 3)");
        printContention("isEnabled", duringSync(provider, check, globalSync), "");
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A child started by startUp(): one start, or its floor, in a process of its own, in
    // the parent's settings.
    const bool child = argc > 1 && argv[1][0] == '-';
    std::unique_ptr<MireloTest::TestEnvironment> environment;
    if (!child)
        environment = std::make_unique<MireloTest::TestEnvironment>();
    QCoreApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));
    if (child) {
        if (qstrcmp(argv[1], "--start-once") == 0)
            startProvider();
        else
            StartFloor().run();
        return 0;
    }
    reportAssembly();
    startUp();
    applicationThreadDuringSyncs();
    return 0;
}
