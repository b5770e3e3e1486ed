// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/screeninfosource.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

using namespace Vantora;

/*!
    \class Vantora::ScreenInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/screeninfosource.h
    \ingroup mirelo-sources
    \brief The size, resolution and pixel ratio of every screen.

    It reports, under \c screens, an array with one object per screen, in the order
    of QGuiApplication::screens(): the size in device-independent pixels as the integers
    \c width and \c height, the physical dots per inch rounded to an integer as \c dpi,
    and the device pixel ratio as the number \c devicePixelRatio. Without screens the
    array is empty.

    \code
    "screens": [{"devicePixelRatio": 1.25, "dpi": 157, "height": 1080, "width": 1920}]
    \endcode

    The source is sent from the telemetry mode \l{Provider::}{DetailedSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c screens and the telemetry mode
    \l{Provider::}{DetailedSystemInformation}.
*/

ScreenInfoSource::ScreenInfoSource()
    : AbstractDataSource(QStringLiteral("screens"), Provider::DetailedSystemInformation)
{}

/*!
    \reimp
*/

QString ScreenInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::ScreenInfoSource", "Screen parameters");
}

/*!
    \reimp
*/

QString ScreenInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::ScreenInfoSource", "Size and resolution of all connected screens.");
}

/*!
    \reimp
*/

QVariant ScreenInfoSource::data()
{
    QVariantList screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (const QScreen *screen : all) {
        const QSize size = screen->size(); // device-independent pixels
        screens.push_back(QVariantMap{
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
            // qRound rounds halves away from zero.
            {QStringLiteral("dpi"), qRound(screen->physicalDotsPerInch())},
            {QStringLiteral("devicePixelRatio"), screen->devicePixelRatio()},
        });
    }
    return screens;
}
