// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/cpuinfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>

using namespace Vantora;

/*!
    \class Vantora::CpuInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/cpuinfosource.h
    \ingroup mirelo-sources
    \brief The CPU architecture and the number of hardware threads.

    It reports, under \c cpu, the architecture (QSysInfo::currentCpuArchitecture())
    as \c architecture and the number of hardware threads (QThread::idealThreadCount())
    as the integer \c count, such as \c{{"architecture": "x86_64", "count": 8}}.

    The source is sent from the telemetry mode \l{Provider::}{DetailedSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c cpu and the telemetry mode
    \l{Provider::}{DetailedSystemInformation}.
*/

CpuInfoSource::CpuInfoSource()
    : AbstractDataSource(QStringLiteral("cpu"), Provider::DetailedSystemInformation)
{}

/*!
    \reimp
*/

QString CpuInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::CpuInfoSource", "CPU information");
}

/*!
    \reimp
*/

QString CpuInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::CpuInfoSource", "The amount and type of CPUs in the system.");
}

/*!
    \reimp
*/

QVariant CpuInfoSource::data()
{
    return QVariantMap{
        {QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("count"), QThread::idealThreadCount()},
    };
}
