// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/usagetimesource.h>

#include "usagecountersource_p.h"

#include <QtCore/QCoreApplication>

using namespace Vantora;

UsageTimeSource::UsageTimeSource()
    : AbstractDataSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics,
                         new UsageCounterSourcePrivate(&UsageCounters::currentApplicationTime))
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
    Q_D(UsageCounterSource);
    return d->value();
}
