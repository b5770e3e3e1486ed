// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/settings_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Vantora;

// Opens the settings stores and reads and writes single values in them, with a fallback for values
// that are missing or malformed. The read helpers look a key up in whatever group the caller has
// opened, while writeValue() enters the group itself. Separately, filePath() prepares encoded
// names from which stamp() and canRead() examine a store's file without opening it.
Settings::Opener Settings::productOpener(const QString &productId)
{
    QString organization = QCoreApplication::organizationName();
    // QSettings needs a non-empty organization, hence the chain from name to domain to a fixed
    // text.
    if (organization.isEmpty())
        organization = QCoreApplication::organizationDomain();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    // Both names are captured here, so a later call of the opener does not consult
    // QCoreApplication again.
    return [organization, application = QStringLiteral("Mirelo.") + productId] {
        return std::make_unique<QSettings>(organization, application);
    };
}

std::unique_ptr<QSettings> Settings::product(const QString &productId)
{
    return productOpener(productId)();
}

std::unique_ptr<QSettings> Settings::global()
{
    return std::make_unique<QSettings>(QStringLiteral("Nordra"), QStringLiteral("Mirelo"));
}

int Settings::readInt(const QSettings &settings, const QString &key, int defaultValue)
{
    // A missing key and text such as "abc" both leave ok false and give the default, while a
    // stored 0 is kept.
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
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Compared in place rather than through trimmed, lower-case copies.
    const QString textValue = value.toString();
    const QStringView text = QStringView(textValue).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    // Other text, such as "yes", "2" or an empty string, counts as unset.
    return defaultValue;
}

QDateTime Settings::readDateTime(const QSettings &settings, const QString &key)
{
    return settings.value(key).toDateTime();
}

QDateTime Settings::clampedToNow(const QDateTime &time, const QDateTime &now)
{
    // A time in the future, as after the system clock was set back, becomes now; an invalid time
    // stays invalid.
    return time.isValid() && time > now ? now : time;
}

QDateTime Settings::laterOf(const QDateTime &own, const QDateTime &global)
{
    if (!own.isValid())
        return global;
    // On a tie the global time wins; an invalid global time leaves the own one.
    return global.isValid() && global >= own ? global : own;
}

void Settings::writeValue(std::unique_ptr<QSettings> settings, const QString &key, const QVariant &value)
{
    // The store is owned here and destroyed on return, which makes QSettings write out the change.
    settings->beginGroup(group);
    settings->setValue(key, value);
    settings->endGroup();
}

Settings::FilePath Settings::filePath(const QString &fileName)
{
    return {QFile::encodeName(fileName), QFile::encodeName(QFileInfo(fileName).absolutePath())};
}

Settings::FileStamp Settings::stamp(const FilePath &path)
{
    FileStamp stamp;
#if defined(Q_OS_UNIX)
    struct stat status;
    // A file that cannot be examined yields the default stamp.
    if (::stat(path.file.constData(), &status) != 0)
        return stamp;
    stamp.size = status.st_size;
    // Seconds and nanoseconds join in one number: 2 s and 5 ns give 2000000005.
    stamp.modifiedNSecs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // A file swapped in by renaming differs in inode even if size and time match.
    stamp.inode = status.st_ino;
#else
    const QFileInfo info(QFile::decodeName(path.file));
    if (!info.exists())
        return stamp;
    stamp.size = info.size();
    // Same unit as above, but only millisecond resolution.
    stamp.modifiedNSecs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

bool Settings::canRead(const FilePath &path)
{
#if defined(Q_OS_UNIX)
    // A folder or file that does not exist yet is a fresh store, not an unreadable one.
    const auto readable = [](const QByteArray &name, int mode) {
        // errno is meaningful only after a failed access(), which the order of the two tests
        // ensures.
        return ::access(name.constData(), mode) == 0 || errno == ENOENT;
    };
    // Reaching a file inside a folder takes execute permission on the folder.
    return readable(path.folder, R_OK | X_OK) && readable(path.file, R_OK);
#else
    const QFileInfo file(QFile::decodeName(path.file));
    const QFileInfo folder(QFile::decodeName(path.folder));
    return (!folder.exists() || folder.isReadable()) && (!file.exists() || file.isReadable());
#endif
}
