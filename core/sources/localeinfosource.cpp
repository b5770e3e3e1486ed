// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/localeinfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

using namespace Vantora;

LocaleInfoSource::LocaleInfoSource()
    : AbstractDataSource(QStringLiteral("locale"), Provider::DetailedUsageStatistics)
{}

QString LocaleInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::LocaleInfoSource", "Locale information");
}

QString LocaleInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::LocaleInfoSource", "The current region and language settings.");
}

QVariant LocaleInfoSource::data()
{
    const QLocale locale;
    return QVariantMap{
        {QStringLiteral("region"), QLocale::territoryToString(locale.territory())},
        {QStringLiteral("language"), QLocale::languageToString(locale.language())},
    };
}
