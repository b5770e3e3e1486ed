// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/applicationversionsource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

ApplicationVersionSource::ApplicationVersionSource()
    : AbstractDataSource(QStringLiteral("applicationVersion"), Provider::BasicSystemInformation)
{}

QString ApplicationVersionSource::name() const
{
    return QCoreApplication::translate("Vantora::ApplicationVersionSource", "Application version");
}

QString ApplicationVersionSource::description() const
{
    return QCoreApplication::translate("Vantora::ApplicationVersionSource", "The version of the application.");
}

QVariant ApplicationVersionSource::data()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return QVariant();
    return QVariantMap{{QStringLiteral("value"), version}};
}
