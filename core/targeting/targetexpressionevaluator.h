// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_TARGETEXPRESSIONEVALUATOR_H
#define MIRELOTARGETING_TARGETEXPRESSIONEVALUATOR_H

#include "sourcevaluecache.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Vantora {

class SurveyTargetExpressionDataProvider;
class TargetExpressionNode;

/*! Decides whether a parsed target holds for this installation. Whatever cannot be
 *  resolved reads as an invalid value, and a comparison with an invalid value is false.
 *  Each source is asked for its value at most once: make one evaluator per target.
 */
class TargetExpressionEvaluator
{
public:
    //! \a provider is not owned.
    explicit TargetExpressionEvaluator(SurveyTargetExpressionDataProvider *provider);

    bool evaluate(const TargetExpressionNode *condition);

private:
    bool compare(const TargetExpressionNode *comparison);
    /* An operand's value is read where it is held, in the tree or in a source's value;
     * one that is computed or converted is kept in \a scratch. */
    const QVariant &operandValue(const TargetExpressionNode *operand, QVariant &scratch);
    const QVariant &sourceFieldValue(const TargetExpressionNode *operand, QVariant &scratch);
    const QVariant &listItemFieldValue(const TargetExpressionNode *operand, QVariant &scratch);
    const QVariant &mapEntryFieldValue(const TargetExpressionNode *operand, QVariant &scratch);

    SourceValueCache m_sources;
};

} // namespace Vantora

#endif
