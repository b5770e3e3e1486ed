// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "targetexpressionevaluator.h"

#include "targetexpressionnode.h"

#include "common/logging_p.h"

#include <QtCore/QVarLengthArray>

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

/* Whether an entry can be read as a map, as QVariant::canConvert() decides. The plain
 * values sources hold are answered here: asking Qt's converter registry for each operand
 * would cost more than the rest of the evaluation. */
bool convertsToMap(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return false;
    default:
        return value.canConvert<QVariantMap>();
    }
}

const QLatin1String sizeElement("size");

const QVariant &invalid()
{
    static const QVariant none;
    return none;
}

/* The entry under \a key of \a value taken as a map (QVariant::toMap()), invalid when it
 * has none. A value that holds a map is read in place; others are converted into
 * \a scratch, which may be \a value itself. */
const QVariant &entryOf(const QVariant &value, const QString &key, QVariant &scratch)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        const auto entry = map.constFind(key);
        return entry == map.constEnd() ? invalid() : *entry;
    }
    return scratch = value.toMap().value(key);
}

} // namespace

TargetExpressionEvaluator::TargetExpressionEvaluator(SurveyTargetExpressionDataProvider *provider)
    : m_sources(provider)
{}

bool TargetExpressionEvaluator::evaluate(const TargetExpressionNode *condition)
{
    // Chains of "&&" and "||" nest as deep as the target is long, so the tree is walked
    // with a list of the "&&" and "||" nodes whose left side is being decided, not by
    // recursion. Once a side is decided it either decides its parent (false under "&&",
    // true under "||") or the parent's value is that of its right side.
    QVarLengthArray<const TargetExpressionNode *, 32> open;
    const TargetExpressionNode *node = condition;
    for (;;) {
        for (; isCondition(node); node = node->left())
            open.push_back(node);
        bool result = compare(node);
        for (;;) {
            if (open.isEmpty())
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
        QVariant leftScratch;
        QVariant rightScratch;
        const QVariant &l = operandValue(comparison->left(), leftScratch);
        const QVariant &r = operandValue(comparison->right(), rightScratch);
        return holds(comparison->kind(), l, r);
    }
    default:
        return false;
    }
}

const QVariant &TargetExpressionEvaluator::operandValue(const TargetExpressionNode *operand, QVariant &scratch)
{
    if (!operand)
        return invalid();
    switch (operand->kind()) {
    case TargetExpressionNode::Literal:
        return operand->value();
    case TargetExpressionNode::SourceField:
        return sourceFieldValue(operand, scratch);
    case TargetExpressionNode::ListItemField:
        return listItemFieldValue(operand, scratch);
    case TargetExpressionNode::MapEntryField:
        return mapEntryFieldValue(operand, scratch);
    default:
        return invalid();
    }
}

// "size" is a pseudo-field: the item count of a list, or the entry count of a map that
// has no plain entry of that name. Entries that are maps themselves cannot be read.
const QVariant &TargetExpressionEvaluator::sourceFieldValue(const TargetExpressionNode *operand, QVariant &scratch)
{
    SourceValueCache::Value &value = m_sources.value(operand->source());
    const bool isSize = operand->element().size() == sizeElement.size() && operand->element() == sizeElement;
    if (isSize && value.convertsToList())
        return scratch = count(value.list().size());
    const QVariantMap &map = value.map();
    const auto entry = map.constFind(operand->element());
    if (entry != map.constEnd() && !convertsToMap(*entry))
        return *entry;
    return isSize ? scratch = count(map.size()) : invalid();
}

const QVariant &TargetExpressionEvaluator::listItemFieldValue(const TargetExpressionNode *operand, QVariant &scratch)
{
    const QVariantList &list = m_sources.value(operand->source()).list();
    const int index = operand->value().toInt();
    if (index < 0 || index >= list.size())
        return invalid();
    return entryOf(list.at(index), operand->element(), scratch);
}

const QVariant &TargetExpressionEvaluator::mapEntryFieldValue(const TargetExpressionNode *operand, QVariant &scratch)
{
    const QString key = operand->value().toString();
    const QVariantMap &map = m_sources.value(operand->source()).map();
    const auto found = map.constFind(key);
    const QVariant &entry = found == map.constEnd() ? invalid() : *found;
    // The source's whole map is formatted only when debug messages are on.
    qCDebug(Log) << "map entry" << key << "of" << operand->source() << "is" << entry << "in" << map;
    return entryOf(entry, operand->element(), scratch);
}
