#include "targetexpressionparser.h"

#include "targetexpressiongrammar.h"
#include "targetexpressionscanning.h"
#define YYSTYPE TARGETEXPRESSIONSTYPE
#include "targetexpressionscanner.h"

#include "provider/logging_p.h"

#include <QtCore/QByteArray>

using namespace Vantora;

TargetExpressionParser::TargetExpressionParser() = default;
TargetExpressionParser::~TargetExpressionParser() = default;

bool TargetExpressionParser::parse(const QString &text)
{
    m_expression.reset();

    // Each UTF-16 code unit takes at least one byte of UTF-8: a text longer than the
    // limit in code units is refused before it is converted.
    const QByteArray utf8 = text.size() <= maximumLength ? text.toUtf8() : QByteArray();
    if (text.size() > maximumLength || utf8.size() > maximumLength) {
        qCWarning(Log) << "Target expression rejected: longer than" << maximumLength << "bytes";
        return false;
    }

    yyscan_t scanner;
    if (!targetExpressionScanBytes(utf8.constData(), int(qstrnlen(utf8.constData(), size_t(utf8.size()))), &scanner)) {
        qCWarning(Log) << "Target expression rejected: memory exhausted";
        return false;
    }
    TargetExpressionNode *root = nullptr;
    const int status = targetexpressionparse(scanner, &root);
    targetexpressionlex_destroy(scanner);

    std::unique_ptr<TargetExpressionNode> tree(root);
    if (status != 0)
        return false;
    m_expression = std::move(tree);
    return true;
}
