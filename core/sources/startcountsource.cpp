// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/startcountsource.h>

#include "abstractdatasource_p.h"
#include "common/usagecounters_p.h"

#include <QtCore/QCoreApplication>

namespace Vantora {

class StartCountSourcePrivate : public AbstractDataSourcePrivate
{
public:
    void setCounters(const UsageCounters *source) override { counters = source; }

    const UsageCounters *counters = nullptr;
};

} // namespace Vantora

using namespace Vantora;

StartCountSource::StartCountSource()
    : AbstractDataSource(QStringLiteral("startCount"), Provider::BasicUsageStatistics, new StartCountSourcePrivate)
{}

QString StartCountSource::name() const
{
    return QCoreApplication::translate("Vantora::StartCountSource", "Launches count");
}

QString StartCountSource::description() const
{
    return QCoreApplication::translate("Vantora::StartCountSource", "How often the application has been started.");
}

QVariant StartCountSource::data()
{
    Q_D(StartCountSource);
    if (!d->counters)
        return QVariant();
    return QVariantMap{{QStringLiteral("value"), d->counters->startCount()}};
}
