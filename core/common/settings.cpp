// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/settings_p.h"

#include <QtCore/QCoreApplication>

using namespace Vantora;

Settings::Opener Settings::productOpener(const QString &productId)
{
    QString organization = QCoreApplication::organizationName();
    // An empty organization puts QSettings into its AccessError state, so the name falls back to
    // the domain and then to a fixed text.
    if (organization.isEmpty())
        organization = QCoreApplication::organizationDomain();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    return [organization, application = QStringLiteral("Mirelo.") + productId] {
        return std::make_unique<QSettings>(organization, application);
    };
}

std::unique_ptr<QSettings> Settings::product(const QString &productId)
{
    // The organization is read afresh on each call, whereas an opener that is kept holds on to the
    // one it captured.
    return productOpener(productId)();
}

std::unique_ptr<QSettings> Settings::global()
{
    return std::make_unique<QSettings>(QStringLiteral("Nordra"), QStringLiteral("Mirelo"));
}

int Settings::readInt(const QSettings &settings, const QString &key, int defaultValue)
{
    // The flag tells a stored 0, which is returned as 0, from an absent key or text such as "abc",
    // which give the default.
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool Settings::readBool(const QSettings &settings, const QString &key, bool defaultValue)
{
    return toBool(settings.value(key), defaultValue);
}

bool Settings::toBool(const QVariant &value, bool defaultValue)
{
    if (!value.isValid())
        return defaultValue;
    // The type depends on the backend: an INI file read from disk yields text, even for a value
    // stored as a bool.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Compared in place rather than through trimmed, lower-case copies.
    const QString textValue = value.toString();
    const QStringView text = QStringView(textValue).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    // QVariant::toBool() would take "yes" or "2" as true; here such text, like empty text, gives
    // the default.
    return defaultValue;
}

QDateTime Settings::readDateTime(const QSettings &settings, const QString &key)
{
    return settings.value(key).toDateTime();
}

QDateTime Settings::clampedToNow(const QDateTime &time, const QDateTime &now)
{
    return time.isValid() && time > now ? now : time;
}

QDateTime Settings::laterOf(const QDateTime &own, const QDateTime &global)
{
    if (!own.isValid())
        return global;
    // Here own is valid, so an invalid global must be ruled out before comparing.
    return global.isValid() && global >= own ? global : own;
}
