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

StyleInfoSource::StyleInfoSource()
    : AbstractDataSource(QStringLiteral("style"), Provider::DetailedUsageStatistics)
{}

QString StyleInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::StyleInfoSource", "Application style");
}

QString StyleInfoSource::description() const
{
    return QCoreApplication::translate(
        "Vantora::StyleInfoSource",
        "The widget style used by the application, and information about the used color scheme.");
}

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
