// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/qtversionsource.h>

#include <QtCore/QCoreApplication>

using namespace Vantora;

QtVersionSource::QtVersionSource()
    : AbstractDataSource(QStringLiteral("qtVersion"), Provider::BasicSystemInformation)
{}

QString QtVersionSource::name() const
{
    return QCoreApplication::translate("Vantora::QtVersionSource", "Qt version information");
}

QString QtVersionSource::description() const
{
    return QCoreApplication::translate("Vantora::QtVersionSource", "The Qt version used by this application.");
}

QVariant QtVersionSource::data()
{
    // The run-time library's version, which may differ from the one compiled against.
    return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(qVersion())}};
}
