/*
 * Writes a readable record of what the data sources report at the current telemetry mode.
 * writeAuditLog() samples each source that isReported() lets through, gathers value, mode and
 * description under the source's id in one JSON object, and saves that as a file named by the
 * given time in auditLogDirectory(). A file that can't be opened costs only a warning.
 */
#include "common/logging_p.h"
#include "provider_p.h"
#include "reportvalue_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>

using namespace Vantora;

QString ProviderPrivate::auditLogDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QLatin1String("/vantora/audit");
}

void ProviderPrivate::writeAuditLog(const QDateTime &time)
{
    const QString directory = auditLogDirectory();
    QDir().mkpath(directory);

    QJsonObject log;
    for (AbstractDataSource *source : dataSources) {
        if (!isReported(source, telemetryMode))
            continue;
        const QJsonValue data = reportValue(source->data());
        // A source without a value to report gets no entry at all.
        if (data.isUndefined())
            continue;
        QJsonObject entry;
        entry.insert(QLatin1String("data"), data);
        entry.insert(QLatin1String("telemetryMode"), telemetryModeKey(source->telemetryMode()));
        entry.insert(QLatin1String("description"), source->description());
        log.insert(source->id(), entry);
    }

    // Names resolve to one second: a second log within it replaces the first, as the file is
    // opened with Truncate.
    const QString fileName = directory + QLatin1Char('/') + time.toString(QStringLiteral("yyyyMMdd-hhmmss"))
        + QLatin1String(".log");
    QFile file(fileName);
    if (!file.open(QFile::WriteOnly | QFile::Truncate)) {
        qCWarning(Log) << "Unable to open audit log file:" << fileName << file.errorString();
        return;
    }
    file.write(QJsonDocument(log).toJson(QJsonDocument::Indented));
    file.close();
    qCDebug(Log) << "Audit log written:" << fileName;
}
