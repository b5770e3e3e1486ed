// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "report_p.h"

#include "jsonwriter_p.h"

#include "common/auditlog_p.h"
#include "common/logging_p.h"
#include "common/telemetrymode_p.h"

#include <MireloCore/abstractdatasource.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <vector>

using namespace Vantora;

namespace {

//! Room for a typical report, so that writing it seldom grows the buffer.
constexpr qsizetype estimatedJsonSize = 4096;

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
    // Needed besides the comparison in the loop: a source whose own mode is NoTelemetry would
    // otherwise be included, as NoTelemetry is not less than itself.
    if (mode == Provider::NoTelemetry)
        return report;
    report.entries.reserve(sources.size());
    for (AbstractDataSource *source : sources) {
        // The validity check comes first, so a source without an id or description is warned about
        // even while it is inactive.
        if (!isValidSource(source) || !source->isActive() || mode < source->telemetryMode())
            continue;
        const QVariant value = source->data();
        QVariant data = entryValue(value);
        if (!data.isValid()) {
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

// The exact type is tested before isDirect(), so merely convertible containers take the JSON
// route. The result then holds a QJsonValue, which variantToJson() has no case for and passes
// through Qt's conversion.
QVariant Report::entryValue(const QVariant &value)
{
    const int type = value.typeId();
    if ((type == QMetaType::QVariantMap || type == QMetaType::QVariantList) && JsonWriter::isDirect(value))
        return value;
    const QJsonValue json = sourceValueAsJson(value);
    return json.isUndefined() ? QVariant() : QVariant(json);
}

QByteArray Report::toJson() const
{
    // One member per identifier, the last entry's, in the order of a JSON object's keys.
    std::vector<const ReportEntry *> members;
    members.reserve(entries.size());
    for (const ReportEntry &entry : entries)
        members.push_back(&entry);
    // The sort must be stable: equal ids keep their entry order, so the last of a run is the one
    // added last. Entries b, a, b are ordered a, first b, second b; the loop skips the first b
    // because its successor has the same id, and writes a and the second b.
    std::stable_sort(members.begin(), members.end(),
                     [](const ReportEntry *a, const ReportEntry *b) { return a->id < b->id; });

    JsonWriter json(estimatedJsonSize);
    json.writeRaw("{\n");
    bool first = true;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        // The end test must come first, as the successor of the last member cannot be
        // dereferenced.
        if (std::next(it) != members.cend() && (*std::next(it))->id == (*it)->id)
            continue;
        if (!first)
            json.writeRaw(",\n");
        first = false;
        json.writeIndent(1);
        json.writeString((*it)->id);
        json.writeRaw(": ");
        json.write((*it)->data, 1);
    }
    // Ends the last member's line. An empty report skips this and comes out as an opening and a
    // closing brace on lines of their own.
    if (!first)
        json.writeRaw("\n");
    json.writeRaw("}\n");
    return json.take();
}

QByteArray Report::toAuditLogRecord() const
{
    QJsonObject log;
    for (const ReportEntry &entry : entries) {
        QJsonObject record;
        record.insert(AuditLog::dataKey, variantToJson(entry.data));
        record.insert(AuditLog::telemetryModeKey, telemetryModeKey(entry.mode));
        record.insert(AuditLog::descriptionKey, entry.description);
        // Inserting under an existing id replaces the earlier record, so the last entry wins here
        // just as in toJson().
        log.insert(entry.id, record);
    }
    return QJsonDocument(log).toJson(QJsonDocument::Indented);
}
