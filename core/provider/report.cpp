// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "report_p.h"

#include "common/auditlog_p.h"
#include "common/logging_p.h"
#include "common/telemetrymode_p.h"

#include <MireloCore/abstractdatasource.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Vantora;

namespace {

// One element of a value, converted as QJsonObject::fromVariantMap() and
// QJsonArray::fromVariantList() would, without their detour through CBOR for the types that
// sources report most; any other value is converted by Qt itself, so that each value comes
// out exactly as Qt would make it.
QJsonValue variantToJson(const QVariant &value);

QJsonObject jsonObject(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(it.key(), variantToJson(it.value()));
    return object;
}

QJsonArray jsonArray(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &item : list)
        array.append(variantToJson(item));
    return array;
}

// Chooses by the exact stored type, so nothing is coerced: the string "5" stays a string. Maps and
// lists recurse through jsonObject() and jsonArray(), which call back here for each element, so
// nested values follow the same rules at every depth.
QJsonValue variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        // Qt turns the values JSON cannot hold into null.
        if (qIsFinite(value.toDouble()))
            return value.toDouble();
        // NaN and the infinities leave the switch here and reach Qt's conversion below, which
        // makes them null.
        break;
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QVariantMap:
        // The cast is valid only because typeId() matched exactly; it reads the map in place
        // instead of taking it out of the variant.
        return jsonObject(*static_cast<const QVariantMap *>(value.constData()));
    case QMetaType::QVariantList:
        return jsonArray(*static_cast<const QVariantList *>(value.constData()));
    default:
        break;
    }
    // Wrapping the value in a list of one guarantees that first() has an element. A QStringList of
    // "a" and "b" becomes [["a","b"]], and first() gives back ["a","b"].
    return QJsonArray::fromVariantList(QVariantList{value}).first();
}

} // namespace

Report Report::build(const QList<AbstractDataSource *> &sources, Provider::TelemetryMode mode)
{
    Report report;
    if (mode == Provider::NoTelemetry)
        return report;
    report.entries.reserve(sources.size());
    for (AbstractDataSource *source : sources) {
        if (!isValidSource(source) || !source->isActive() || mode < source->telemetryMode())
            continue;
        const QVariant value = source->data();
        QJsonValue data = sourceValueAsJson(value);
        if (data.isUndefined()) {
            qCWarning(Log) << "wrong type for" << source->id() << value;
            continue;
        }
        report.entries.push_back({source->id(), std::move(data), source->telemetryMode(), source->description()});
    }
    return report;
}

bool Report::isValidSource(const AbstractDataSource *source)
{
    // Checked before the description, whose warning needs an id to name the source.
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

QJsonValue Report::sourceValueAsJson(const QVariant &value)
{
    // Asks whether the type converts, not whether it is exactly a map or list, so a QVariantHash
    // becomes an object and a QStringList an array. An int converts to neither and ends up
    // undefined.
    if (value.canConvert<QVariantMap>())
        return jsonObject(value.toMap());
    if (value.canConvert<QVariantList>())
        return jsonArray(value.toList());
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray Report::toJson() const
{
    QJsonObject body;
    for (const ReportEntry &entry : entries)
        body.insert(entry.id, entry.data);
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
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
