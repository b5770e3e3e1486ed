// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/cpuinfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>

using namespace Vantora;

CpuInfoSource::CpuInfoSource()
    : AbstractDataSource(QStringLiteral("cpu"), Provider::DetailedSystemInformation)
{}

QString CpuInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::CpuInfoSource", "CPU information");
}

QString CpuInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::CpuInfoSource", "The amount and type of CPUs in the system.");
}

QVariant CpuInfoSource::data()
{
    return QVariantMap{
        {QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("count"), QThread::idealThreadCount()},
    };
}
