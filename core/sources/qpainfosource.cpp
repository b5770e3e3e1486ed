// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/qpainfosource.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

using namespace Vantora;

/*!
    \class Vantora::QPAInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/qpainfosource.h
    \ingroup mirelo-sources
    \brief The Qt platform plugin in use.

    It reports, under \c qpa, the name of the platform plugin
    (QGuiApplication::platformName()) as \c name, such as \c{{"name": "wayland"}}.

    The source is sent from the telemetry mode \l{Provider::}{BasicSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c qpa and the telemetry mode
    \l{Provider::}{BasicSystemInformation}.
*/

QPAInfoSource::QPAInfoSource()
    : AbstractDataSource(QStringLiteral("qpa"), Provider::BasicSystemInformation)
{}

/*!
    \reimp
*/

QString QPAInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::QPAInfoSource", "QPA information");
}

/*!
    \reimp
*/

QString QPAInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::QPAInfoSource", "The Qt platform abstraction plugin.");
}

/*!
    \reimp
*/

QVariant QPAInfoSource::data()
{
    return QVariantMap{{QStringLiteral("name"), QGuiApplication::platformName()}};
}
