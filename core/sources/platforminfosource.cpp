// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/platforminfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>

using namespace Vantora;

/*!
    \class Vantora::PlatformInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/platforminfosource.h
    \ingroup mirelo-sources
    \brief The operating system and its version.

    It reports, under \c platform, the product type (QSysInfo::productType()) as
    \c os and its version (QSysInfo::productVersion()) as \c version, such as
    \c{{"os": "debian", "version": "12"}}.

    The source is sent from the telemetry mode \l{Provider::}{BasicSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c platform and the telemetry mode
    \l{Provider::}{BasicSystemInformation}.
*/

PlatformInfoSource::PlatformInfoSource()
    : AbstractDataSource(QStringLiteral("platform"), Provider::BasicSystemInformation)
{}

/*!
    \reimp
*/

QString PlatformInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Platform information");
}

/*!
    \reimp
*/

QString PlatformInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Type and version of the operating system.");
}

/*!
    \reimp
*/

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
