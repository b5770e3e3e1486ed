// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/startcountsource.h>

#include "usagecountersource_p.h"

#include <QtCore/QCoreApplication>

using namespace Vantora;

/*!
    \class Vantora::StartCountSource
    \inmodule MireloCore
    \inheaderfile MireloCore/startcountsource.h
    \ingroup mirelo-sources
    \brief How often the application has been started.

    It reports, under \c startCount, the number of starts the provider has counted for
    this product on this installation as the integer \c value, such as
    \c{{"value": 12}}. A start is counted whenever the provider opens a product, so
    normally once per run.

    The source reads the provider's own counters, which are running totals and are not
    reset by a submission: every report carries the totals. It has a value only once it
    has been handed to a provider with Provider::addDataSource(). The source is sent from
    the telemetry mode \l{Provider::}{BasicUsageStatistics} on.

    \sa {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c startCount and the telemetry mode
    \l{Provider::}{BasicUsageStatistics}.
*/

StartCountSource::StartCountSource()
    : AbstractDataSource(QStringLiteral("startCount"), Provider::BasicUsageStatistics,
                         new UsageCounterSourcePrivate(&UsageCounters::startCount))
{}

/*!
    \reimp
*/

QString StartCountSource::name() const
{
    return QCoreApplication::translate("Vantora::StartCountSource", "Launches count");
}

/*!
    \reimp
*/

QString StartCountSource::description() const
{
    return QCoreApplication::translate("Vantora::StartCountSource", "How often the application has been started.");
}

/*!
    \reimp
*/

QVariant StartCountSource::data()
{
    Q_D(UsageCounterSource);
    return d->value();
}
