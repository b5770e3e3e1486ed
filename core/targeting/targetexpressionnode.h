// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_TARGETEXPRESSIONNODE_H
#define MIRELOTARGETING_TARGETEXPRESSIONNODE_H

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

namespace Vantora {

/*! One node of a parsed survey target: a literal, a reference to a field of a data
 *  source's value, or an "&&", "||" or comparison over two owned children.
 */
class TargetExpressionNode
{
public:
    enum NodeKind {
        Literal,
        SourceField,
        ListItemField,
        MapEntryField,
        And,
        Or,
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
    };

    //! A literal: an int, double, bool or QString.
    explicit TargetExpressionNode(const QVariant &literal);
    /*! A reference to \a element of the value of the source \a source. An int \a selector
     *  picks an item of a list value, a QString one an entry of a map value; an invalid
     *  selector reads the element from the value itself.
     */
    TargetExpressionNode(const QString &source, const QVariant &selector, const QString &element);
    //! "&&", "||" or a comparison; takes ownership of \a left and \a right.
    TargetExpressionNode(NodeKind kind, TargetExpressionNode *left, TargetExpressionNode *right);
    ~TargetExpressionNode();

    NodeKind kind() const { return m_kind; }
    const QVariant &value() const { return m_value; }
    const QString &source() const { return m_source; }
    const QString &element() const { return m_element; }
    const TargetExpressionNode *left() const { return m_left; }
    const TargetExpressionNode *right() const { return m_right; }

private:
    Q_DISABLE_COPY(TargetExpressionNode)

    void detachChildren(std::vector<TargetExpressionNode *> &into);

    NodeKind m_kind;
    QVariant m_value;
    QString m_source;
    QString m_element;
    TargetExpressionNode *m_left = nullptr;
    TargetExpressionNode *m_right = nullptr;
};

} // namespace Vantora

#endif
