// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_ABSTRACTDATASOURCE_P_H
#define MIRELOCORE_ABSTRACTDATASOURCE_P_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>

#include <QtCore/QString>

namespace Vantora {

class UsageCounters;

class AbstractDataSourcePrivate
{
public:
    virtual ~AbstractDataSourcePrivate();

    static AbstractDataSourcePrivate *get(AbstractDataSource *source) { return source->d_ptr; }
    //! Hands the provider's counters to a source that reports them; called when it is added.
    virtual void setCounters(const UsageCounters *) {}

    QString id;
    Provider::TelemetryMode mode = Provider::DetailedUsageStatistics;
    bool active = true;
};

} // namespace Vantora

#endif
