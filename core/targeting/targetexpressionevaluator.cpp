#include "targetexpressionevaluator.h"

#include "surveytargetexpressiondataprovider.h"
#include "targetexpressionnode.h"

#include <QtCore/QDebug>

#include <vector>

using namespace Vantora;

namespace {

bool isCondition(const TargetExpressionNode *node)
{
    return node && (node->kind() == TargetExpressionNode::And || node->kind() == TargetExpressionNode::Or);
}

bool holds(TargetExpressionNode::NodeKind op, const QVariant &l, const QVariant &r)
{
    if (!l.isValid() || !r.isValid())
        return false;
    // Strings are never compared with values of other types.
    if ((l.typeId() == QMetaType::QString) != (r.typeId() == QMetaType::QString))
        return false;
    switch (op) {
    case TargetExpressionNode::Equal:
        return l == r;
    case TargetExpressionNode::NotEqual:
        return l != r;
    case TargetExpressionNode::Less:
        return QVariant::compare(l, r) < 0;
    case TargetExpressionNode::LessOrEqual:
        return QVariant::compare(l, r) <= 0;
    case TargetExpressionNode::Greater:
        return QVariant::compare(r, l) < 0;
    case TargetExpressionNode::GreaterOrEqual:
        return QVariant::compare(r, l) <= 0;
    default:
        return false;
    }
}

QVariant count(qsizetype items)
{
    return QVariant(qint64(items));
}

} // namespace

TargetExpressionEvaluator::TargetExpressionEvaluator(SurveyTargetExpressionDataProvider *provider)
    : m_provider(provider)
{
}

bool TargetExpressionEvaluator::evaluate(const TargetExpressionNode *condition)
{
    // Chains of "&&" and "||" nest as deep as the target is long, so the tree is walked
    // with a list of the "&&" and "||" nodes whose left side is being decided, not by
    // recursion. Once a side is decided it either decides its parent (false under "&&",
    // true under "||") or the parent's value is that of its right side.
    std::vector<const TargetExpressionNode *> open;
    const TargetExpressionNode *node = condition;
    for (;;) {
        for (; isCondition(node); node = node->left())
            open.push_back(node);
        bool result = compare(node);
        for (;;) {
            if (open.empty())
                return result;
            const TargetExpressionNode *parent = open.back();
            open.pop_back();
            if (result == (parent->kind() == TargetExpressionNode::And)) {
                node = parent->right();
                break;
            }
        }
    }
}

bool TargetExpressionEvaluator::compare(const TargetExpressionNode *comparison)
{
    if (!comparison)
        return false;
    switch (comparison->kind()) {
    case TargetExpressionNode::Equal:
    case TargetExpressionNode::NotEqual:
    case TargetExpressionNode::Less:
    case TargetExpressionNode::LessOrEqual:
    case TargetExpressionNode::Greater:
    case TargetExpressionNode::GreaterOrEqual: {
        const QVariant l = operandValue(comparison->left());
        const QVariant r = operandValue(comparison->right());
        return holds(comparison->kind(), l, r);
    }
    default:
        return false;
    }
}

QVariant TargetExpressionEvaluator::operandValue(const TargetExpressionNode *operand)
{
    if (!operand)
        return QVariant();
    switch (operand->kind()) {
    case TargetExpressionNode::Literal:
        return operand->value();
    case TargetExpressionNode::SourceField:
        return sourceFieldValue(operand);
    case TargetExpressionNode::ListItemField:
        return listItemFieldValue(operand);
    case TargetExpressionNode::MapEntryField:
        return mapEntryFieldValue(operand);
    default:
        return QVariant();
    }
}

// "size" is a pseudo-field: the item count of a list, or the entry count of a map that
// has no plain entry of that name. Entries that are maps themselves cannot be read.
QVariant TargetExpressionEvaluator::sourceFieldValue(const TargetExpressionNode *operand)
{
    const QVariant value = sourceValue(operand->source());
    const bool isSize = operand->element() == QLatin1String("size");
    if (isSize && value.canConvert<QVariantList>())
        return count(value.toList().size());
    const QVariantMap map = value.toMap();
    const auto entry = map.constFind(operand->element());
    if (entry != map.constEnd() && !entry->canConvert<QVariantMap>())
        return *entry;
    return isSize ? count(map.size()) : QVariant();
}

QVariant TargetExpressionEvaluator::listItemFieldValue(const TargetExpressionNode *operand)
{
    const QVariantList list = sourceValue(operand->source()).toList();
    const int index = operand->value().toInt();
    if (index < 0 || index >= list.size())
        return QVariant();
    return list.at(index).toMap().value(operand->element());
}

QVariant TargetExpressionEvaluator::mapEntryFieldValue(const TargetExpressionNode *operand)
{
    const QString key = operand->value().toString();
    const QVariant entry = sourceValue(operand->source()).toMap().value(key);
    qDebug() << entry << sourceValue(operand->source()).toMap() << key;
    return entry.toMap().value(operand->element());
}

QVariant TargetExpressionEvaluator::sourceValue(const QString &sourceId)
{
    auto cached = m_cache.constFind(sourceId);
    if (cached == m_cache.constEnd())
        cached = m_cache.insert(sourceId, m_provider->sourceValue(sourceId));
    return *cached;
}
