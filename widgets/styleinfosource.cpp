// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloWidgets/styleinfosource.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

using namespace Vantora;

namespace {
// HSL lightness from which a window colour counts as light.
constexpr int lightWindowLightness = 128;
} // namespace

/*!
    \class Vantora::StyleInfoSource
    \inmodule MireloWidgets
    \inheaderfile MireloWidgets/styleinfosource.h
    \ingroup mirelo-widgets
    \brief The application's widget style and whether its colour scheme is dark.

    It reports, under \c style, the object name of the application's widget style as
    \c style, when there is a style, and whether the palette's window colour is dark as
    the boolean \c dark, such as \c{{"dark": false, "style": "fusion"}}.

    The source is sent from the telemetry mode \l{Provider::}{DetailedUsageStatistics}
    on and keeps no state of its own.

    \snippet snippets/widgets.cpp style source

    \sa {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c style and the telemetry mode
    \l{Provider::}{DetailedUsageStatistics}.
*/

StyleInfoSource::StyleInfoSource()
    : AbstractDataSource(QStringLiteral("style"), Provider::DetailedUsageStatistics)
{}

/*!
    \reimp
*/

QString StyleInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::StyleInfoSource", "Application style");
}

/*!
    \reimp
*/

QString StyleInfoSource::description() const
{
    return QCoreApplication::translate(
        "Vantora::StyleInfoSource",
        "The widget style used by the application, and information about the used color scheme.");
}

/*!
    \reimp
*/

QVariant StyleInfoSource::data()
{
    QVariantMap map;
    // Without a QApplication, QApplication::style() creates no style: it asserts (in a debug
    // build of Qt) and returns null. Only a widgets application is asked.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        if (const QStyle *style = QApplication::style())
            map.insert(QStringLiteral("style"), style->objectName());
    }
    const int lightness = QGuiApplication::palette().color(QPalette::Window).lightness();
    map.insert(QStringLiteral("dark"), lightness < lightWindowLightness);
    return map;
}
