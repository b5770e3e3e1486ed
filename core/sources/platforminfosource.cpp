// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/platforminfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>

using namespace Vantora;

PlatformInfoSource::PlatformInfoSource()
    : AbstractDataSource(QStringLiteral("platform"), Provider::BasicSystemInformation)
{}

QString PlatformInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Platform information");
}

QString PlatformInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Type and version of the operating system.");
}

QVariant PlatformInfoSource::data()
{
    // Both facts come from the OS release file, read anew by every QSysInfo call; the
    // system does not change while the process runs, so it is read once.
    static const QVariantMap platform{
        {QStringLiteral("os"), QSysInfo::productType()},
        {QStringLiteral("version"), QSysInfo::productVersion()},
    };
    return platform;
}
