// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOTARGETING_SURVEYTARGETEXPRESSIONDATAPROVIDER_H
#define MIRELOTARGETING_SURVEYTARGETEXPRESSIONDATAPROVIDER_H

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Vantora {

//! Where target expressions read the values of data sources.
class SurveyTargetExpressionDataProvider
{
public:
    virtual ~SurveyTargetExpressionDataProvider();
    //! The current value of the source \a sourceId, invalid when there is no such source.
    virtual QVariant sourceValue(const QString &sourceId) const = 0;
};

} // namespace Vantora

#endif
