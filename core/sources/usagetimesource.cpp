// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/usagetimesource.h>

#include "usagecountersource_p.h"

#include <QtCore/QCoreApplication>

using namespace Vantora;

/*!
    \class Vantora::UsageTimeSource
    \inmodule MireloCore
    \inheaderfile MireloCore/usagetimesource.h
    \ingroup mirelo-sources
    \brief How long the application has been used.

    It reports, under \c usageTime, the seconds the application has been in use on
    this installation, up to the current second, as the integer \c value, such as
    \c{{"value": 86400}}. The time is counted while a provider exists and stored when
    the application quits.

    The source reads the provider's own counters, which are running totals and are not
    reset by a submission: every report carries the totals. It has a value only once it
    has been handed to a provider with Provider::addDataSource(). The source is sent from
    the telemetry mode \l{Provider::}{BasicUsageStatistics} on.

    \sa {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c usageTime and the telemetry mode
    \l{Provider::}{BasicUsageStatistics}.
*/

UsageTimeSource::UsageTimeSource()
    : AbstractDataSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics,
                         new UsageCounterSourcePrivate(&UsageCounters::currentApplicationTime))
{}

/*!
    \reimp
*/

QString UsageTimeSource::name() const
{
    return QCoreApplication::translate("Vantora::UsageTimeSource", "Usage time");
}

/*!
    \reimp
*/

QString UsageTimeSource::description() const
{
    return QCoreApplication::translate("Vantora::UsageTimeSource",
                                       "The total amount of time the application has been used.");
}

/*!
    \reimp
*/

QVariant UsageTimeSource::data()
{
    Q_D(UsageCounterSource);
    return d->value();
}
