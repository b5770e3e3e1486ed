// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/qtversionsource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

/*!
    \class Vantora::QtVersionSource
    \inmodule MireloCore
    \inheaderfile MireloCore/qtversionsource.h
    \ingroup mirelo-sources
    \brief The version of the Qt run-time library.

    It reports, under \c qtVersion, the version of the Qt library the application
    runs with (qVersion()) as \c value, such as \c{{"value": "6.4.2"}}.

    The source is sent from the telemetry mode \l{Provider::}{BasicSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c qtVersion and the telemetry mode
    \l{Provider::}{BasicSystemInformation}.
*/

QtVersionSource::QtVersionSource()
    : AbstractDataSource(QStringLiteral("qtVersion"), Provider::BasicSystemInformation)
{}

/*!
    \reimp
*/

QString QtVersionSource::name() const
{
    return QCoreApplication::translate("Vantora::QtVersionSource", "Qt version information");
}

/*!
    \reimp
*/

QString QtVersionSource::description() const
{
    return QCoreApplication::translate("Vantora::QtVersionSource", "The Qt version used by this application.");
}

/*!
    \reimp
*/

QVariant QtVersionSource::data()
{
    // The run-time library's version, which may differ from the one compiled against.
    return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(qVersion())}};
}
