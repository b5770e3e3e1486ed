// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Report assembly and provider start-up, each against a baseline measured in the same run.

#include "benchtiming.h"
#include "fixedsource.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdio>
#include <vector>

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
    auto direct = [&] {
        QJsonObject report;
        for (int i = 0; i < 50; ++i)
            report.insert(ids[i], QJsonObject::fromVariantMap(values[i]));
        sink = QJsonDocument(report).toJson(QJsonDocument::Indented);
    };
    auto assembled = [&] { sink = d->jsonData(Provider::DetailedUsageStatistics); };

    const int runs = 2000;
    medianNanoseconds(200, direct);
    medianNanoseconds(200, assembled);
    const double directNs = medianNanoseconds(runs, direct);
    const double assembledNs = medianNanoseconds(runs, assembled);
    std::printf("report of 50 sources: jsonData %.1f us, direct QJsonObject %.1f us, ratio %.2f (goal <= 1.3)\n",
                assembledNs / 1000, directNs / 1000, assembledNs / directNs);
}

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
    // whole of it lasts until the storage thread has written the start.
    std::vector<qint64> uiThread, whole;
    std::vector<qint64> constructions, productSwitches, sourceAdditions, loopPasses;
    auto start = [&] {
        QElapsedTimer timer;
        timer.start();
        Provider provider;
        const qint64 constructed = timer.nsecsElapsed();
        provider.setProductIdentifier(productId);
        const qint64 switched = timer.nsecsElapsed();
        addSources(provider);
        const qint64 added = timer.nsecsElapsed();
        QCoreApplication::processEvents();
        uiThread.push_back(timer.nsecsElapsed());
        constructions.push_back(constructed);
        productSwitches.push_back(switched - constructed);
        sourceAdditions.push_back(added - switched);
        loopPasses.push_back(uiThread.back() - added);
        ProviderPrivate::get(&provider)->writer.waitForDone();
        whole.push_back(timer.nsecsElapsed());
    };
    // The least a start can cost: read the store once and write the start count back.
    int sink = 0;
    auto floor = [&] {
        auto settings = Settings::product(productId);
        const int count = settings->value(QStringLiteral("Mirelo/ApplicationStartCount")).toInt();
        settings->setValue(QStringLiteral("Mirelo/ApplicationStartCount"), count + 1);
        settings->sync();
        sink += count;
    };

    const int runs = 300;
    for (int i = 0; i < 20; ++i)
        start();
    medianNanoseconds(20, floor);
    for (auto *samples : {&uiThread, &whole, &constructions, &productSwitches, &sourceAdditions, &loopPasses})
        samples->clear();
    // Interleaved, so that both see the same state of the disk.
    std::vector<qint64> floors;
    for (int i = 0; i < runs; ++i) {
        start();
        floors.push_back(qint64(medianNanoseconds(1, floor)));
    }
    const double floorUs = median(floors) / 1000;
    const double wholeUs = median(whole) / 1000;
    const double uiUs = median(uiThread) / 1000;
    std::printf("provider start-up (own product, 12 sources): %.0f us until written, %.0f us of it on the UI thread; "
                "one read plus one write-and-sync %.0f us; ratio %.2f (goal <= 1.1), UI thread %.0f us (goal <= 100)\n",
                wholeUs, uiUs, floorUs, wholeUs / floorUs, uiUs);
    std::printf("  UI thread by step: construction %.0f us, setProductIdentifier %.0f us, 12 sources %.0f us, "
                "event-loop pass %.0f us\n",
                median(constructions) / 1000, median(productSwitches) / 1000, median(sourceAdditions) / 1000,
                median(loopPasses) / 1000);
    Q_UNUSED(sink);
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
    return 0;
}
