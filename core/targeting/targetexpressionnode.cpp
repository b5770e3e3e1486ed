// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "targetexpressionnode.h"

#include <utility>

using namespace Vantora;

namespace {

TargetExpressionNode::NodeKind referenceKind(const QVariant &selector)
{
    switch (selector.typeId()) {
    case QMetaType::Int:
        return TargetExpressionNode::ListItemField;
    case QMetaType::QString:
        return TargetExpressionNode::MapEntryField;
    default:
        return TargetExpressionNode::SourceField;
    }
}

} // namespace

TargetExpressionNode::TargetExpressionNode(const QVariant &literal)
    : m_kind(Literal)
    , m_value(literal)
{}

TargetExpressionNode::TargetExpressionNode(const QString &source, const QVariant &selector, const QString &element)
    : m_kind(referenceKind(selector))
    , m_value(selector)
    , m_source(source)
    , m_element(element)
{}

TargetExpressionNode::TargetExpressionNode(NodeKind kind, TargetExpressionNode *left, TargetExpressionNode *right)
    : m_kind(kind)
    , m_left(left)
    , m_right(right)
{}

TargetExpressionNode::~TargetExpressionNode()
{
    // A chain of "&&" or "||" nests as deep as the target is long, so the subtree is
    // released from a work list rather than by recursion, which could exhaust the stack.
    std::vector<TargetExpressionNode *> pending;
    detachChildren(pending);
    while (!pending.empty()) {
        TargetExpressionNode *node = pending.back();
        pending.pop_back();
        node->detachChildren(pending);
        delete node;
    }
}

void TargetExpressionNode::detachChildren(std::vector<TargetExpressionNode *> &into)
{
    if (m_left)
        into.push_back(std::exchange(m_left, nullptr));
    if (m_right)
        into.push_back(std::exchange(m_right, nullptr));
}
