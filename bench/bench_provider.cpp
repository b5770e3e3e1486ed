// Report assembly and provider start-up, each against a baseline measured in the same run.

#include "benchtiming.h"
#include "fixedsource.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdio>
#include <vector>

using namespace Vantora;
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

void startUp()
{
    const QString productId = QStringLiteral("org.example.bench");
    {
        // Give the product settings a realistic content first.
        Provider provider;
        provider.setProductIdentifier(productId);
        provider.setTelemetryMode(Provider::BasicUsageStatistics);
        provider.setSurveyInterval(90);
        for (int i = 0; i < 12; ++i)
            provider.addDataSource(new MireloTest::FixedSource(QStringLiteral("source%1").arg(i), Provider::BasicUsageStatistics, QVariantMap()));
        provider.store();
    }

    auto start = [&] {
        Provider provider;
        provider.setProductIdentifier(productId);
        for (int i = 0; i < 12; ++i)
            provider.addDataSource(new MireloTest::FixedSource(QStringLiteral("source%1").arg(i), Provider::BasicUsageStatistics, QVariantMap()));
    };
    int sink = 0;
    auto plainRead = [&] {
        auto settings = Settings::product(productId);
        sink += settings->value(QStringLiteral("Mirelo/ApplicationStartCount")).toInt();
    };

    const int runs = 300;
    medianNanoseconds(20, start);
    const double startNs = medianNanoseconds(runs, start);
    const double readNs = medianNanoseconds(runs, plainRead);
    std::printf("provider start-up with 12 sources: median %.0f us, one QSettings open and read %.0f us, ratio %.1f\n",
                startNs / 1000, readNs / 1000, startNs / readNs);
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
