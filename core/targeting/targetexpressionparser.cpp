#include "targetexpressionparser.h"

#include "targetexpressiongrammar.h"
#define YYSTYPE TARGETEXPRESSIONSTYPE
#include "targetexpressionscanner.h"

#include <QtCore/QByteArray>

#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Vantora;

TargetExpressionParser::TargetExpressionParser() = default;
TargetExpressionParser::~TargetExpressionParser() = default;

bool TargetExpressionParser::parse(const QString &text)
{
    m_expression.reset();

    const QByteArray utf8 = text.toUtf8();
    const qsizetype length = qstrnlen(utf8.constData(), size_t(utf8.size()));
    // The scanner counts its buffer, two bytes longer than the text, in an int.
    if (length > std::numeric_limits<int>::max() - 2) {
        std::printf("PARSER ERROR: %s\n", "memory exhausted");
        return false;
    }

    yyscan_t scanner;
    if (targetexpressionlex_init(&scanner) != 0) {
        std::fputs("out of dynamic memory in targetexpressionlex_init()\n", stderr);
        std::exit(2);
    }
    targetexpression_scan_bytes(utf8.constData(), int(length), scanner);
    TargetExpressionNode *root = nullptr;
    const int status = targetexpressionparse(scanner, &root);
    targetexpressionlex_destroy(scanner);

    std::unique_ptr<TargetExpressionNode> tree(root);
    if (status != 0)
        return false;
    m_expression = std::move(tree);
    return true;
}
