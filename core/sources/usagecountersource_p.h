// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_USAGECOUNTERSOURCE_P_H
#define MIRELOCORE_USAGECOUNTERSOURCE_P_H

#include "abstractdatasource_p.h"
#include "common/usagecounters_p.h"

#include <QtCore/QVariant>

namespace Vantora {

/*! The private part of the sources that report one of the provider's counters
 *  (StartCountSource, UsageTimeSource); each names the counter it reads.
 */
class UsageCounterSourcePrivate : public AbstractDataSourcePrivate
{
public:
    using Counter = int (UsageCounters::*)() const;

    explicit UsageCounterSourcePrivate(Counter counter)
        : counter(counter)
    {}

    void setCounters(const UsageCounters *source) override { counters = source; }
    //! The counter as the report carries it; no value before the source is added to a provider.
    QVariant value() const;

    const Counter counter;
    const UsageCounters *counters = nullptr;
};

} // namespace Vantora

#endif
