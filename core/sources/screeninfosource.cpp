// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/screeninfosource.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

using namespace Vantora;

ScreenInfoSource::ScreenInfoSource()
    : AbstractDataSource(QStringLiteral("screens"), Provider::DetailedSystemInformation)
{}

QString ScreenInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::ScreenInfoSource", "Screen parameters");
}

QString ScreenInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::ScreenInfoSource", "Size and resolution of all connected screens.");
}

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
