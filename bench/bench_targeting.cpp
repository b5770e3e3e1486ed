// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Parsing and evaluating the two example survey targets against a provider with the
// sources they name, each against a baseline measured in the same run: for parsing the
// UTF-8 conversion every parse starts with, for evaluation the value lookups it needs.
// Then targets of growing length up to the longest accepted, to show that parsing and
// evaluation cost time linear in a target's length whatever its shape.

#include "benchtiming.h"
#include "fixedsource.h"
#include "testenvironment.h"

#include "provider/provider_p.h"
#include "surveytargetexpressiondataprovider.h"
#include "targetexpressionevaluator.h"
#include "targetexpressionparser.h"

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

#include <cstdio>
#include <functional>
#include <vector>

using namespace Vantora;
using MireloBench::interleavedMediansPerCall;
using MireloTest::FixedSource;
using MireloTest::valueMap;

namespace {

// An example target with the ids of the sources whose lookups serve as the evaluation's baseline.
// The two fields are matched by hand, so a change to the text may need a change to the list.
struct Target
{
    QString text;
    QStringList sources;
};

//! Sources by id from a hash, as many as a long target may name.
class HashedSources : public SurveyTargetExpressionDataProvider
{
public:
    // An id missing from the hash yields an invalid QVariant, so every source a generated target
    // names must be inserted before it is measured.
    QVariant sourceValue(const QString &sourceId) const override { return values.value(sourceId); }
    QHash<QString, QVariant> values;
};

//! A target of about \a bytes bytes: \a term(i) joined by "&&".
QString targetOf(qsizetype bytes, const std::function<QString(int)> &term)
{
    // The first term goes in without a length check, so a term longer than the limit is returned
    // whole.
    QString text = term(0);
    for (int i = 1;; ++i) {
        const QString next = QStringLiteral("&&") + term(i);
        // Stops before the term that would pass the limit, so the result holds whole terms and
        // usually falls a little short: with the 6-character "m.a==5" and a limit of 1024, 127
        // further terms of 8 characters give 1022. The size counts UTF-16 units, which equal bytes
        // as long as the terms are ASCII.
        if (text.size() + next.size() > bytes)
            return text;
        text += next;
    }
}

// Prints one row of the table: for each length, the median parse and evaluation times divided by
// the target's length. Evaluation reads the sources through a reference, so they must be filled
// first.
void printGrowth(const char *shape, HashedSources &sources, const std::function<QString(qsizetype)> &makeTarget)
{
    std::printf("  %-34s", shape);
    for (qsizetype bytes = 1024; bytes <= TargetExpressionParser::maximumLength; bytes *= 4) {
        const QString text = makeTarget(bytes);
        TargetExpressionParser parsed;
        // Parsed once outside the timed code, so evaluate() measures no parsing.
        const bool valid = parsed.parse(text);
        const auto parse = [&] {
            TargetExpressionParser parser;
            parser.parse(text);
        };
        const auto evaluate = [&] {
            TargetExpressionEvaluator evaluator(&sources);
            evaluator.evaluate(parsed.expression());
        };
        // A rejected target has only its parse timed. The medians then hold a single entry, so
        // index 1 may be read only when the target is valid; otherwise the evaluation column shows
        // 0.0.
        const std::vector<double> medians =
            valid ? interleavedMediansPerCall({parse, evaluate}) : interleavedMediansPerCall({parse});
        const double evaluation = valid ? medians[1] : 0;
        // Divides by the length actually built, not the one asked for, as targetOf() may stop
        // short of it.
        std::printf(" %5.1f/%5.1f", medians[0] / double(text.size()), evaluation / double(text.size()));
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("bench"));

    Provider provider;
    provider.addDataSource(new FixedSource(QStringLiteral("startCount"), Provider::BasicUsageStatistics, valueMap(12)));
    provider.addDataSource(
        new FixedSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics, valueMap(7200)));
    provider.addDataSource(
        new FixedSource(QStringLiteral("screens"), Provider::BasicSystemInformation,
                        QVariantList{QVariantMap{{QStringLiteral("dpi"), 320}, {QStringLiteral("width"), 3840}}}));
    ProviderPrivate *d = ProviderPrivate::get(&provider);

    // Both targets hold with the values above: 7200 > 3600 and 320 >= 300 for the first, 12 >= 10
    // and a list of one screen for the second. There startCount alone settles the "||", so
    // usageTime is not among the lookups counted.
    const Target targets[] = {
        {QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"),
         {QStringLiteral("usageTime"), QStringLiteral("screens")}},
        {QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
         {QStringLiteral("startCount"), QStringLiteral("screens")}},
    };
    for (size_t i = 0; i < std::size(targets); ++i) {
        const Target &target = targets[i];
        QByteArray bytes;
        TargetExpressionParser parser;
        parser.parse(target.text);
        QVariant value;
        bool result = false;
        // Each figure and its baseline sampled in turn.
        const std::vector<double> medians = interleavedMediansPerCall({
            [&] {
                TargetExpressionParser parsing;
                parsing.parse(target.text);
            },
            [&] { bytes = target.text.toUtf8(); },
            [&] {
                // Reads through the same object as the lookup baseline, so the ratio compares work
                // on the same source values.
                TargetExpressionEvaluator evaluator(d);
                result = evaluator.evaluate(parser.expression());
            },
            [&] {
                for (const QString &source : target.sources)
                    value = d->sourceValue(source);
            },
        });
        // The indices follow the order of the lambdas above; moving one means changing this line
        // too.
        const double parse = medians[0], conversion = medians[1], evaluation = medians[2], lookups = medians[3];
        std::printf("target %zu: %s -> %s\n", i + 1, qPrintable(target.text), result ? "true" : "false");
        std::printf("  parse      %8.0f ns/target   baseline (UTF-8 conversion) %6.0f ns   %6.1f x\n", parse,
                    conversion, parse / conversion);
        std::printf("  evaluation %8.0f ns/target   baseline (%lld value lookups) %4.0f ns   %6.1f x   goal < 300 ns "
                    "(was 606 ns)\n",
                    evaluation, qint64(target.sources.size()), lookups, evaluation / lookups);
    }

    // Rejected targets are warned about; keep the figures readable.
    QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo.warning=false"));
    HashedSources sources;
    QVariantMap big;
    // Key and value share the number, so a term such as big["k7"].x==7 is true and no term settles
    // the "&&" chain early.
    for (int i = 0; i < 1000; ++i)
        big.insert(QStringLiteral("k%1").arg(i), QVariantMap{{QStringLiteral("x"), i}});
    sources.values.insert(QStringLiteral("big"), big);
    sources.values.insert(QStringLiteral("m"), QVariantMap{{QStringLiteral("a"), 5}});
    // Enough for the longest row: at 16384 bytes the terms end at s1239.
    for (int i = 0; i < 2000; ++i)
        sources.values.insert(QStringLiteral("s%1").arg(i), QVariantMap{{QStringLiteral("a"), i}});

    std::printf("\nns per byte of target, parse/evaluation, at 1, 4 and 16 KiB (flat: linear in the length):\n");
    printGrowth("field of one source", sources,
                [](qsizetype bytes) { return targetOf(bytes, [](int) { return QStringLiteral("m.a==5"); }); });
    printGrowth("entry of a 1000-entry map", sources, [](qsizetype bytes) {
        // arg() replaces both %1 markers with the same number, and the remainder keeps the key
        // within k0 to k999.
        return targetOf(bytes, [](int i) { return QStringLiteral("big[\"k%1\"].x==%1").arg(i % 1000); });
    });
    printGrowth("a source of its own per term", sources, [](qsizetype bytes) {
        return targetOf(bytes, [](int i) { return QStringLiteral("s%1.a==%1").arg(i); });
    });
    printGrowth("nested parentheses", sources, [](qsizetype bytes) {
        // The 6 characters of "m.a==5" are taken off and the rest split evenly: 1024 gives 509
        // parentheses on each side, 1024 characters in all.
        const qsizetype depth = (bytes - 6) / 2;
        return QString(depth, QLatin1Char('(')) + QStringLiteral("m.a==5") + QString(depth, QLatin1Char(')'));
    });
    printGrowth("escaped quotes after an open quote", sources, [](qsizetype bytes) {
        // Each later quote follows a backslash, so the string opened after "==" is never closed.
        return QStringLiteral("m.a==\"") + QStringLiteral("\\\"").repeated(int(bytes - 6) / 2);
    });
    return 0;
}
