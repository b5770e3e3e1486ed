#ifndef MIRELOCORE_TARGETEXPRESSIONPARSER_H
#define MIRELOCORE_TARGETEXPRESSIONPARSER_H

#include "common/autotestexport_p.h"

#include "targetexpressionnode.h"

#include <QtCore/QString>

#include <memory>

namespace Vantora {

/*! Parses the target expression of a survey into a tree of TargetExpressionNodes.
 *  Diagnostics go to standard output. Each parse() has its own scanner and parse stack,
 *  so separate parsers may run on separate threads.
 */
class MIRELOCORE_AUTOTEST_EXPORT TargetExpressionParser
{
public:
    TargetExpressionParser();
    ~TargetExpressionParser();

    //! Parses \a text, up to its first NUL character, as one condition; on failure holds no tree.
    bool parse(const QString &text);
    //! The tree of the last successful parse, owned by the parser; null after a failure.
    const TargetExpressionNode *expression() const { return m_expression.get(); }

private:
    Q_DISABLE_COPY(TargetExpressionParser)

    std::unique_ptr<TargetExpressionNode> m_expression;
};

} // namespace Vantora

#endif
