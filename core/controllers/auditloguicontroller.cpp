// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/provider.h>

#include "auditlogentrymodel_p.h"
#include "auditloguicontroller_p.h"
#include "common/auditlog_p.h"
#include "common/telemetrymode_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <tuple>

using namespace Vantora;

namespace {

// What one log file holds for one data source.
struct LogRecord
{
    QString key;
    QString description;
    QString data;
    int mode = -1;
};

LogRecord logRecord(const QString &key, const QJsonObject &entry)
{
    LogRecord record;
    record.key = key;
    record.description = entry.value(AuditLog::descriptionKey).toString();
    const QJsonValue data = entry.value(AuditLog::dataKey);
    if (data.isObject())
        record.data = QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Indented));
    else if (data.isArray())
        record.data = QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Indented));
    record.mode = telemetryModeFromKey(entry.value(AuditLog::telemetryModeKey).toString());
    return record;
}

//! The name of the category a source with telemetry mode \a mode belongs to; empty for
//! NoTelemetry and for a mode the log does not name.
QString categoryText(int mode)
{
    switch (mode) {
    case Provider::BasicSystemInformation:
        return AuditLogUiController::tr("Basic System Information");
    case Provider::BasicUsageStatistics:
        return AuditLogUiController::tr("Basic Usage Statistics");
    case Provider::DetailedSystemInformation:
        return AuditLogUiController::tr("Detailed System Information");
    case Provider::DetailedUsageStatistics:
        return AuditLogUiController::tr("Detailed Usage Statistics");
    }
    return QString();
}

} // namespace

AuditLogUiController::AuditLogUiController(QObject *parent)
    : QObject(parent)
    , d(new AuditLogUiControllerPrivate)
{
    d->path = AuditLog::directory() + QLatin1Char('/');
    d->model = new AuditLogEntryModel(d->path, this);
    connect(d->model, &QAbstractItemModel::modelReset, this, &AuditLogUiController::logEntryCountChanged);
}

AuditLogUiController::~AuditLogUiController()
{
    delete d;
}

QAbstractItemModel *AuditLogUiController::logEntryModel() const
{
    return d->model;
}

bool AuditLogUiController::hasLogEntries() const
{
    return d->model->rowCount() != 0;
}

QString AuditLogUiController::logEntry(const QDateTime &dt) const
{
    const QString fileName = d->path + AuditLog::fileName(dt);
    QFile file(fileName);
    if (!file.open(QFile::ReadOnly))
        return tr("Unable to open file %1: %2.").arg(fileName, file.errorString());

    const QJsonObject log = QJsonDocument::fromJson(file.readAll()).object();
    QList<LogRecord> records;
    records.reserve(log.size());
    for (auto it = log.constBegin(); it != log.constEnd(); ++it)
        records.push_back(logRecord(it.key(), it.value().toObject()));
    std::sort(records.begin(), records.end(),
              [](const LogRecord &a, const LogRecord &b) { return std::tie(a.mode, a.key) < std::tie(b.mode, b.key); });

    // The texts come from the application and its user (item names, property values):
    // escaped, they read exactly as they were sent.
    QString text;
    for (const LogRecord &record : std::as_const(records)) {
        text += QLatin1String("<b>") + record.description.toHtmlEscaped() + QLatin1String("</b><br/>");
        text += tr("Category: <i>%1</i><br/>").arg(categoryText(record.mode));
        text += tr("Key: <i>%1</i><br/>").arg(record.key.toHtmlEscaped());
        text += tr("Submitted data: <tt>%1</tt><br/><br/>").arg(record.data.toHtmlEscaped());
    }
    return text;
}

void AuditLogUiController::clear()
{
    QDir directory(d->path);
    const QStringList names = AuditLog::fileNames(d->path);
    for (const QString &name : names)
        directory.remove(name);
    d->model->load();
}
