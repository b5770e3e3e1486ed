// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SURVEYTARGETEXPRESSIONDATAPROVIDER_P_H
#define MIRELOCORE_SURVEYTARGETEXPRESSIONDATAPROVIDER_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Vantora {

//! Where target expressions read the values of data sources.
class MIRELOCORE_AUTOTEST_EXPORT SurveyTargetExpressionDataProvider
{
public:
    virtual ~SurveyTargetExpressionDataProvider();
    //! The current value of the source \a sourceId, invalid when there is no such source.
    virtual QVariant sourceValue(const QString &sourceId) const = 0;
};

} // namespace Vantora

#endif
