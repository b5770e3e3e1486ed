// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/auditlog_p.h"

#include "common/logging_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

using namespace Vantora;

namespace {

const auto suffix = QStringLiteral(".log");
const auto secondsFormat = QStringLiteral("yyyyMMdd-hhmmss");
const auto millisecondsFormat = QStringLiteral("yyyyMMdd-hhmmss-zzz");

// The first name from \a time on that no record has yet: the plain second, then its
// milliseconds counted up.
QString freeFileName(const QString &directory, const QDateTime &time)
{
    QDateTime candidate = time.addMSecs(-time.time().msec());
    if (!QFile::exists(directory + QLatin1Char('/') + AuditLog::fileName(candidate)))
        return AuditLog::fileName(candidate);
    for (int msec = qMax(1, time.time().msec()); msec < 1000; ++msec) {
        candidate = time.addMSecs(msec - time.time().msec());
        const QString name = AuditLog::fileName(candidate);
        if (!QFile::exists(directory + QLatin1Char('/') + name))
            return name;
    }
    return QString();
}

} // namespace

QString AuditLog::directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/vantora/audit");
}

QString AuditLog::fileName(const QDateTime &time)
{
    return time.toString(time.time().msec() == 0 ? secondsFormat : millisecondsFormat) + suffix;
}

QDateTime AuditLog::timeOfFileName(const QString &name)
{
    if (!name.endsWith(suffix))
        return QDateTime();
    const QString stem = name.chopped(suffix.size());
    if (stem.size() == millisecondsFormat.size()) {
        const QDateTime time = QDateTime::fromString(stem, millisecondsFormat);
        // The plain second is the name without milliseconds.
        return time.time().msec() == 0 ? QDateTime() : time;
    }
    return QDateTime::fromString(stem, secondsFormat);
}

QStringList AuditLog::fileNames(const QString &directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Readable, QDir::Unsorted);
    names.removeIf([](const QString &name) { return !name.endsWith(suffix); });
    return names;
}

QString AuditLog::write(const QByteArray &record, const QDateTime &time)
{
    // A directory that cannot be made shows as a file that cannot be opened.
    const QString dir = directory();
    QDir().mkpath(dir);
    const QString name = freeFileName(dir, time);
    if (name.isEmpty()) {
        qCWarning(Log) << "No free audit log file name left for" << time.toString(secondsFormat);
        return QString();
    }
    const QString path = dir + QLatin1Char('/') + name;
    QSaveFile file(path);
    // Unbuffered, a failing write is seen at once rather than lost in the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(Log) << "Unable to open audit log file:" << path << file.errorString();
        return QString();
    }
    // Without a commit the temporary file is removed and no record is left half written.
    if (file.write(record) != record.size() || !file.commit()) {
        qCWarning(Log) << "Unable to write audit log file:" << path << file.errorString();
        return QString();
    }
    qCDebug(Log) << "Audit log written:" << path;
    return path;
}
