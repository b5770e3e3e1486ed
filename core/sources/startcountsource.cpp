// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/startcountsource.h>

#include "usagecountersource_p.h"

#include <QtCore/QCoreApplication>

using namespace Vantora;

StartCountSource::StartCountSource()
    : AbstractDataSource(QStringLiteral("startCount"), Provider::BasicUsageStatistics,
                         new UsageCounterSourcePrivate(&UsageCounters::startCount))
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
    Q_D(UsageCounterSource);
    return d->value();
}
