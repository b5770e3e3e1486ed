// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Report assembly, provider start-up and the provider's thread while its storage thread
// syncs, each against a floor that does the same work, measured in the same run.

#include "benchtiming.h"
#include "fixedsource.h"
#include "providertest.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#endif

using namespace Vantora;
using MireloBench::median;
using MireloBench::medianNanoseconds;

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

    const int runs = 2000;
    medianNanoseconds(200, converted);
    medianNanoseconds(200, written);
    medianNanoseconds(200, assembled);
    const double convertedNs = medianNanoseconds(runs, converted);
    const double writtenNs = medianNanoseconds(runs, written);
    const double assembledNs = medianNanoseconds(runs, assembled);
    std::printf("report of 50 sources: jsonData (sample, convert, write) %.1f us; floor, Qt's writer on a ready "
                "document %.1f us, ratio %.2f; Qt's fromVariantMap and writer %.1f us, ratio %.2f (goal <= 1.3)\n",
                assembledNs / 1000, writtenNs / 1000, assembledNs / writtenNs, convertedNs / 1000,
                assembledNs / convertedNs);
}

// A thread that sleeps until it is given work, as the storage thread does.
class HandOver
{
public:
    HandOver()
        : thread([this] { serve(); })
    {}
    ~HandOver()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }
    void give()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            ++given;
        }
        wake.notify_one();
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            wake.wait(lock, [this] { return stopping || given > taken; });
            taken = given;
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    int given = 0;
    int taken = 0;
    bool stopping = false;
    std::thread thread;
};

void addSources(Provider &provider)
{
    for (int i = 0; i < 12; ++i)
        provider.addDataSource(new MireloTest::FixedSource(QStringLiteral("source%1").arg(i),
                                                           Provider::BasicUsageStatistics, QVariantMap()));
}

// An application with a product identifier of its own, not the default one derived from
// its name: the provider must not pay for the default product.
void startUp()
{
    const QString productId = QStringLiteral("org.example.bench.own");
    {
        // Give the product settings a realistic content first.
        Provider provider;
        provider.setProductIdentifier(productId);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        provider.setSurveyInterval(90);
        addSources(provider);
        provider.store();
    }

    // Start-up as the application sees it: until the first event-loop pass is over. The
    // whole of it lasts until the storage thread has written the start into the product's
    // store (the default product's start is written after it, and timed apart).
    std::vector<qint64> uiThread, whole, everything;
    std::vector<qint64> constructions, productSwitches, sourceAdditions, loopPasses;
    auto start = [&] {
        QElapsedTimer timer;
        timer.start();
        Provider provider;
        const qint64 constructed = timer.nsecsElapsed();
        provider.setProductIdentifier(productId);
        const qint64 switched = timer.nsecsElapsed();
        qint64 written = 0;
        QObject::connect(ProviderPrivate::get(&provider)->productStore.get(), &SettingsStore::synced, &provider,
                         [&] { written = timer.nsecsElapsed(); });
        addSources(provider);
        const qint64 added = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        uiThread.push_back(timer.nsecsElapsed());
        constructions.push_back(constructed);
        productSwitches.push_back(switched - constructed);
        sourceAdditions.push_back(added - switched);
        loopPasses.push_back(uiThread.back() - added);
        while (!written)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        whole.push_back(written);
        MireloTest::settle(&provider);
        everything.push_back(timer.nsecsElapsed());
    };
    // The least a start can cost through QSettings: read the store once and write the start
    // count back, which QSettings syncs with two fdatasync()s (lock file and file).
    int sink = 0;
    auto floor = [&] {
        auto settings = Settings::product(productId);
        const int count = settings->value(QStringLiteral("Mirelo/ApplicationStartCount")).toInt();
        settings->setValue(QStringLiteral("Mirelo/ApplicationStartCount"), count + 1);
        settings->sync();
        sink += count;
    };
    // The physical floor: read the file, write it anew beside it, one fdatasync() and a rename.
    const QString fileName = Settings::product(productId)->fileName();
    auto physicalFloor = [&] {
        QFile in(fileName);
        QByteArray content;
        if (in.open(QFile::ReadOnly))
            content = in.readAll();
        QSaveFile out(fileName);
        out.open(QFile::WriteOnly);
        out.write(content);
        out.commit();
        sink += int(content.size());
    };

    // The least the UI thread can do at such a start: read both stores, the provider's keys
    // and the sources' groups, and hand the start's write to a thread that waits for work.
    HandOver handOver;
    const QStringList productKeys = Settings::product(productId)->allKeys();
    const QStringList globalKeys = Settings::global()->allKeys();
    auto uiFloor = [&] {
        auto global = Settings::global();
        auto product = Settings::product(productId);
        for (const QString &key : globalKeys)
            sink += global->value(key).isValid();
        for (const QString &key : productKeys)
            sink += product->value(key).isValid();
        handOver.give();
    };

    const int runs = 300;
    for (int i = 0; i < 20; ++i)
        start();
    medianNanoseconds(20, floor);
    for (auto *samples :
         {&uiThread, &whole, &everything, &constructions, &productSwitches, &sourceAdditions, &loopPasses})
        samples->clear();
    // Interleaved, so that both see the same state of the disk.
    std::vector<qint64> floors, physicalFloors, uiFloors;
    for (int i = 0; i < runs; ++i) {
        start();
        floors.push_back(qint64(medianNanoseconds(1, floor)));
        physicalFloors.push_back(qint64(medianNanoseconds(1, physicalFloor)));
        // Read fresh from the disk, as the provider's start reads the file the floors wrote.
        uiFloors.push_back(qint64(medianNanoseconds(1, uiFloor)));
        physicalFloor();
    }
    const double floorUs = median(floors) / 1000;
    const double physicalUs = median(physicalFloors) / 1000;
    const double wholeUs = median(whole) / 1000;
    const double uiUs = median(uiThread) / 1000;
    std::printf("provider start-up (own product, 12 sources): %.0f us until written, %.0f us of it on the UI thread; "
                "one read plus one write-and-sync %.0f us; ratio %.2f (goal <= 1.1), UI thread %.0f us (goal <= 100)\n",
                wholeUs, uiUs, floorUs, wholeUs / floorUs, uiUs);
    std::printf("  until the default product's start is written too %.0f us\n", median(everything) / 1000);
    std::printf("  physical floor (read, write beside, one fdatasync, rename) %.0f us; start-up against it %.2f\n",
                physicalUs, wholeUs / physicalUs);
    std::printf("  UI thread by step: construction %.0f us, setProductIdentifier %.0f us, 12 sources %.0f us, "
                "event-loop pass %.0f us\n",
                median(constructions) / 1000, median(productSwitches) / 1000, median(sourceAdditions) / 1000,
                median(loopPasses) / 1000);
    std::printf("  UI thread's floor (read both stores' keys, hand one job to a waiting thread) %.0f us; "
                "UI thread against it %.2f\n",
                median(uiFloors) / 1000, uiUs / (median(uiFloors) / 1000));
    Q_UNUSED(sink);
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
    auto productSync = [&](int i) { d->productStore->setValue(QStringLiteral("Bench"), i); };
    auto check = [&](int) { Q_UNUSED(provider.isEnabled()); };
    auto globalSync = [&](int i) { d->globalStore->setValue(QStringLiteral("Bench"), i); };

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
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));
    reportAssembly();
    startUp();
    applicationThreadDuringSyncs();
    return 0;
}
