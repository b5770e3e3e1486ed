// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/usagetimesource.h>

#include "abstractdatasource_p.h"
#include "common/usagecounters_p.h"

#include <QtCore/QCoreApplication>

namespace Vantora {

class UsageTimeSourcePrivate : public AbstractDataSourcePrivate
{
public:
    void setCounters(const UsageCounters *source) override { counters = source; }

    const UsageCounters *counters = nullptr;
};

} // namespace Vantora

using namespace Vantora;

UsageTimeSource::UsageTimeSource()
    : AbstractDataSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics, new UsageTimeSourcePrivate)
{}

QString UsageTimeSource::name() const
{
    return QCoreApplication::translate("Vantora::UsageTimeSource", "Usage time");
}

QString UsageTimeSource::description() const
{
    return QCoreApplication::translate("Vantora::UsageTimeSource",
                                       "The total amount of time the application has been used.");
}

QVariant UsageTimeSource::data()
{
    Q_D(UsageTimeSource);
    if (!d->counters)
        return QVariant();
    return QVariantMap{{QStringLiteral("value"), d->counters->currentApplicationTime()}};
}
