#include "report_p.h"

#include "common/auditlog_p.h"
#include "common/logging_p.h"
#include "common/telemetrymode_p.h"

#include <MireloCore/abstractdatasource.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Vantora;

Report Report::build(const QList<AbstractDataSource *> &sources, Provider::TelemetryMode mode)
{
    Report report;
    if (mode == Provider::NoTelemetry)
        return report;
    for (AbstractDataSource *source : sources) {
        if (!isValidSource(source) || !source->isActive() || mode < source->telemetryMode())
            continue;
        const QVariant value = source->data();
        const QJsonValue json = reportValue(value);
        if (json.isUndefined()) {
            qCWarning(Log) << "wrong type for" << source->id() << value;
            continue;
        }
        report.entries.push_back({source->id(), json, source->telemetryMode(), source->description()});
    }
    return report;
}

bool Report::isValidSource(const AbstractDataSource *source)
{
    if (source->id().isEmpty()) {
        qCWarning(Log) << "Skipping data source with empty name!";
        return false;
    }
    if (source->description().isEmpty()) {
        qCWarning(Log) << "Source" << source->id() << "has no description, ignoring!";
        return false;
    }
    return true;
}

QJsonValue Report::reportValue(const QVariant &value)
{
    if (value.canConvert<QVariantMap>())
        return QJsonObject::fromVariantMap(value.toMap());
    if (value.canConvert<QVariantList>())
        return QJsonArray::fromVariantList(value.toList());
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray Report::toJson() const
{
    QJsonObject object;
    for (const ReportEntry &entry : entries)
        object.insert(entry.id, entry.data);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QByteArray Report::toAuditLogRecord() const
{
    QJsonObject log;
    for (const ReportEntry &entry : entries) {
        QJsonObject record;
        record.insert(AuditLog::dataKey, entry.data);
        record.insert(AuditLog::telemetryModeKey, telemetryModeKey(entry.mode));
        record.insert(AuditLog::descriptionKey, entry.description);
        log.insert(entry.id, record);
    }
    return QJsonDocument(log).toJson(QJsonDocument::Indented);
}
