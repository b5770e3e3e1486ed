// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_TARGETEXPRESSIONPARSER_H
#define MIRELOTARGETING_TARGETEXPRESSIONPARSER_H

#include "targetexpressionnode.h"

#include <QtCore/QString>

#include <memory>

namespace Vantora {

/*! Parses the target expression of a survey into a tree of TargetExpressionNodes.
 *  A rejected target is reported with one warning on the library's logging category;
 *  dropped characters are noted at debug level. Each parse() has its own scanner and
 *  parse stack, so separate parsers may run on separate threads.
 */
class TargetExpressionParser
{
public:
    //! The longest target accepted, in bytes of UTF-8: targets come from a server and must cost bounded time.
    static constexpr qsizetype maximumLength = 16 * 1024;

    TargetExpressionParser();
    ~TargetExpressionParser();

    /*! Parses \a text, up to its first NUL character, as one condition; on failure holds no
     *  tree. Texts longer than maximumLength are refused unparsed.
     */
    bool parse(const QString &text);
    //! The tree of the last successful parse, owned by the parser; null after a failure.
    const TargetExpressionNode *expression() const { return m_expression.get(); }

private:
    Q_DISABLE_COPY(TargetExpressionParser)

    std::unique_ptr<TargetExpressionNode> m_expression;
};

} // namespace Vantora

#endif
