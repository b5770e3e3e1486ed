// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "targetexpressionparser.h"

#include "targetexpressiongrammar.h"
#include "targetexpressionscanning_p.h"
// Turns target text into an owned node tree: the length is checked, the UTF-8 bytes are scanned,
// and the root the grammar hands back is kept only on success. A failed parse also leaves no
// earlier tree behind.
#define YYSTYPE TARGETEXPRESSIONSTYPE
#include "targetexpressionscanner.h"

#include "common/logging_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QScopeGuard>

using namespace Vantora;

void Vantora::warnRejectedTarget(const char *reason)
{
    qCWarning(Log) << "Target expression rejected:" << reason;
}

TargetExpressionParser::TargetExpressionParser() = default;
TargetExpressionParser::~TargetExpressionParser() = default;

bool TargetExpressionParser::parse(const QString &text)
{
    m_expression.reset();

    // Each UTF-16 code unit takes at least one byte of UTF-8: a text longer than the
    // limit in code units is refused before it is converted.
    const QByteArray utf8 = text.size() <= maximumLength ? text.toUtf8() : QByteArray();
    // Both sizes are tested: 6000 three-byte characters pass as code units but take 18000 bytes,
    // above the 16384 allowed.
    if (text.size() > maximumLength || utf8.size() > maximumLength) {
        warnRejectedTarget(
            (QByteArrayLiteral("longer than ") + QByteArray::number(maximumLength) + " bytes").constData());
        return false;
    }

    yyscan_t scanner;
    if (targetexpressionlex_init(&scanner) != 0) {
        warnRejectedTarget("memory exhausted");
        return false;
    }
    // Destroys the scanner on every later exit, including the exception path.
    const auto releaseScanner = qScopeGuard([scanner] { targetexpressionlex_destroy(scanner); });
    TargetExpressionNode *root = nullptr;
    int status = 0;
    try {
        // The length ends at the first NUL; the limit above keeps it within int.
        targetexpression_scan_bytes(utf8.constData(), int(qstrnlen(utf8.constData(), size_t(utf8.size()))), scanner);
        status = targetexpressionparse(scanner, &root);
    } catch (const TargetExpressionScannerFailure &failure) {
        qCDebug(Log) << failure.message;
        warnRejectedTarget("memory exhausted");
        return false;
    }

    // Taking ownership before the status test frees any tree a failed parse left in root.
    std::unique_ptr<TargetExpressionNode> tree(root);
    if (status != 0)
        return false;
    m_expression = std::move(tree);
    return true;
}
