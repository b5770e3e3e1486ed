// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Parses any text as a survey target and evaluates what parses against sources of every
// shape the evaluator distinguishes.

#include "fuzzsourcevalues.h"

#include "surveytargetexpressiondataprovider.h"
#include "targetexpressionevaluator.h"
#include "targetexpressionparser.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

using namespace Vantora;

namespace {

class Sources : public SurveyTargetExpressionDataProvider
{
public:
    QVariant sourceValue(const QString &sourceId) const override { return values.value(sourceId); }

private:
    const QHash<QString, QVariant> values = MireloFuzz::sourceValues();
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Rejections are warned about: silence them without formatting them.
    QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Sources sources;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TargetExpressionParser parser;
    if (parser.parse(text)) {
        TargetExpressionEvaluator evaluator(&sources);
        evaluator.evaluate(parser.expression());
    }
    return 0;
}
