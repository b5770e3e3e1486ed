// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/localeinfosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

using namespace Vantora;

/*!
    \class Vantora::LocaleInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/localeinfosource.h
    \ingroup mirelo-sources
    \brief The region and language of the application's default locale.

    It reports, under \c locale, the English names of the default locale's territory
    as \c region and of its language as \c language, such as
    \c{{"language": "German", "region": "Austria"}}. Its default mode is the highest one,
    \l{Provider::}{DetailedUsageStatistics}.

    The source is sent from the telemetry mode \l{Provider::}{DetailedUsageStatistics} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c locale and the telemetry mode
    \l{Provider::}{DetailedUsageStatistics}.
*/

LocaleInfoSource::LocaleInfoSource()
    : AbstractDataSource(QStringLiteral("locale"), Provider::DetailedUsageStatistics)
{}

/*!
    \reimp
*/

QString LocaleInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::LocaleInfoSource", "Locale information");
}

/*!
    \reimp
*/

QString LocaleInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::LocaleInfoSource", "The current region and language settings.");
}

/*!
    \reimp
*/

QVariant LocaleInfoSource::data()
{
    const QLocale locale;
    return QVariantMap{
        {QStringLiteral("region"), QLocale::territoryToString(locale.territory())},
        {QStringLiteral("language"), QLocale::languageToString(locale.language())},
    };
}
