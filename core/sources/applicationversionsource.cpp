// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/applicationversionsource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

/*!
    \class Vantora::ApplicationVersionSource
    \inmodule MireloCore
    \inheaderfile MireloCore/applicationversionsource.h
    \ingroup mirelo-sources
    \brief The application's version.

    It reports, under \c applicationVersion, the application's version
    (QCoreApplication::applicationVersion()) as \c{{"value": "1.2.3"}}. While the
    application has set no version, the source has no value and the report carries no
    \c applicationVersion.

    The source is sent from the telemetry mode \l{Provider::}{BasicSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c applicationVersion and the telemetry mode
    \l{Provider::}{BasicSystemInformation}.
*/

ApplicationVersionSource::ApplicationVersionSource()
    : AbstractDataSource(QStringLiteral("applicationVersion"), Provider::BasicSystemInformation)
{}

/*!
    \reimp
*/

QString ApplicationVersionSource::name() const
{
    return QCoreApplication::translate("Vantora::ApplicationVersionSource", "Application version");
}

/*!
    \reimp
*/

QString ApplicationVersionSource::description() const
{
    return QCoreApplication::translate("Vantora::ApplicationVersionSource", "The version of the application.");
}

/*!
    \reimp
*/

QVariant ApplicationVersionSource::data()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return QVariant();
    return QVariantMap{{QStringLiteral("value"), version}};
}
