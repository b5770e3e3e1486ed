#include <MireloCore/platforminfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>

using namespace Vantora;

PlatformInfoSource::PlatformInfoSource()
    : AbstractDataSource(QStringLiteral("platform"), Provider::BasicSystemInformation)
{
}

QString PlatformInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Platform information");
}

QString PlatformInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::PlatformInfoSource", "Type and version of the operating system.");
}

QVariant PlatformInfoSource::data()
{
    return QVariantMap{
        {QStringLiteral("os"), QSysInfo::productType()},
        {QStringLiteral("version"), QSysInfo::productVersion()},
    };
}
