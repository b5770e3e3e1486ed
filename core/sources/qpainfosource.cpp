// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/qpainfosource.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

using namespace Vantora;

QPAInfoSource::QPAInfoSource()
    : AbstractDataSource(QStringLiteral("qpa"), Provider::BasicSystemInformation)
{}

QString QPAInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::QPAInfoSource", "QPA information");
}

QString QPAInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::QPAInfoSource", "The Qt platform abstraction plugin.");
}

QVariant QPAInfoSource::data()
{
    return QVariantMap{{QStringLiteral("name"), QGuiApplication::platformName()}};
}
