// Parses any text as a survey target and evaluates what parses against sources of every
// shape the evaluator distinguishes.

#include "targeting/surveytargetexpressiondataprovider.h"
#include "targeting/targetexpressionevaluator.h"
#include "targeting/targetexpressionparser.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstddef>
#include <cstdint>

using namespace Vantora;

namespace {

class Sources : public SurveyTargetExpressionDataProvider
{
public:
    Sources()
    {
        const QVariantMap entry{{QStringLiteral("x"), 1}, {QStringLiteral("size"), 2}};
        values = {
            {QStringLiteral("m"),
             QVariantMap{{QStringLiteral("a"), 5},
                         {QStringLiteral("d"), 1.5},
                         {QStringLiteral("s"), QStringLiteral("text")},
                         {QStringLiteral("b"), true},
                         {QStringLiteral("n"), qint64(1) << 40},
                         {QStringLiteral("l"), QVariantList{1, 2}},
                         {QStringLiteral("m"), entry},
                         {QStringLiteral("i"), QVariant()}}},
            {QStringLiteral("l"), QVariantList{entry, QVariantMap{{QStringLiteral("y"), QStringLiteral("z")}}, 3}},
            {QStringLiteral("s"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
            {QStringLiteral("i"), 7},
            {QStringLiteral("v"), QVariant()},
        };
    }

    QVariant sourceValue(const QString &sourceId) const override { return values.value(sourceId); }

private:
    QHash<QString, QVariant> values;
};

// The evaluator writes a debug line for every map entry it reads.
void discardMessages(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TargetExpressionParser parser;
    if (parser.parse(text)) {
        Sources sources;
        TargetExpressionEvaluator evaluator(&sources);
        evaluator.evaluate(parser.expression());
    }
    return 0;
}
