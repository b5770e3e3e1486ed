// Parsing and evaluating the two example survey targets against a provider with the
// sources they name, each against a baseline measured in the same run: for parsing the
// UTF-8 conversion every parse starts with, for evaluation the value lookups it needs.

#include "benchtiming.h"
#include "fixedsource.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "targeting/targetexpressionevaluator.h"
#include "targeting/targetexpressionparser.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace Vantora;
using MireloTest::valueMap;
using MireloBench::medianNanosecondsPerCall;
using MireloTest::FixedSource;

namespace {

struct Target
{
    QString text;
    QStringList sources;
};

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));

    Provider provider;
    provider.addDataSource(new FixedSource(QStringLiteral("startCount"), Provider::BasicUsageStatistics, valueMap(12)));
    provider.addDataSource(new FixedSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics, valueMap(7200)));
    provider.addDataSource(new FixedSource(QStringLiteral("screens"), Provider::BasicSystemInformation,
                                           QVariantList{QVariantMap{{QStringLiteral("dpi"), 320}, {QStringLiteral("width"), 3840}}}));
    ProviderPrivate *d = ProviderPrivate::get(&provider);

    const Target targets[] = {
        {QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"), {QStringLiteral("usageTime"), QStringLiteral("screens")}},
        {QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
         {QStringLiteral("startCount"), QStringLiteral("screens")}},
    };

    // The parser writes its trace to standard output: away with it while measuring.
    std::fflush(stdout);
    const int terminal = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);

    struct Figures
    {
        double conversion, parse, lookups, evaluation;
        bool result;
    };
    std::vector<Figures> figures;
    for (const Target &target : targets) {
        Figures f{};
        QByteArray bytes;
        f.conversion = medianNanosecondsPerCall([&] { bytes = target.text.toUtf8(); });
        f.parse = medianNanosecondsPerCall([&] {
            TargetExpressionParser parser;
            parser.parse(target.text);
        });
        TargetExpressionParser parser;
        parser.parse(target.text);
        QVariant value;
        f.lookups = medianNanosecondsPerCall([&] {
            for (const QString &source : target.sources)
                value = d->sourceValue(source);
        });
        f.evaluation = medianNanosecondsPerCall([&] {
            TargetExpressionEvaluator evaluator(d);
            f.result = evaluator.evaluate(parser.expression());
        });
        figures.push_back(f);
    }

    std::fflush(stdout);
    ::dup2(terminal, STDOUT_FILENO);
    ::close(null);
    ::close(terminal);

    for (size_t i = 0; i < figures.size(); ++i) {
        const Figures &f = figures[i];
        std::printf("target %zu: %s -> %s\n", i + 1, qPrintable(targets[i].text), f.result ? "true" : "false");
        std::printf("  parse      %8.0f ns/target   baseline (UTF-8 conversion) %6.0f ns   %6.1f x\n", f.parse, f.conversion,
                    f.parse / f.conversion);
        std::printf("  evaluation %8.0f ns/target   baseline (%lld value lookups) %4.0f ns   %6.1f x\n", f.evaluation,
                    qint64(targets[i].sources.size()), f.lookups, f.evaluation / f.lookups);
    }
    return 0;
}
