#include "stats.h"

#include "store/store.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <map>

using namespace mirelo::server;

namespace {

QString scalarLabel(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

// A map reads as its member values in key order, so {"major":6,"minor":4} gives "6 4".
QString label(const QJsonValue &value)
{
    if (!value.isObject())
        return scalarLabel(value);
    QStringList parts;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        parts.append(scalarLabel(it.value()));
    return parts.join(QLatin1Char(' '));
}

// Descending by count; equal counts in the order of their keys, so the answer is stable.
template<typename Key>
std::vector<std::pair<Key, std::int64_t>> byCount(const std::map<Key, std::int64_t> &counts)
{
    std::vector<std::pair<Key, std::int64_t>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

} // namespace

std::string mirelo::server::productStats(Store &store, const std::string &product, const std::string &source)
{
    const QString sourceId = QString::fromStdString(source);
    std::map<QString, std::int64_t> days;
    std::map<QString, std::int64_t> sources;
    std::map<QString, std::int64_t> values;

    store.forEachReport(product, [&](std::int64_t receivedAt, std::string_view json) {
        ++days[QDateTime::fromMSecsSinceEpoch(receivedAt, Qt::UTC).date().toString(Qt::ISODate)];
        const QJsonObject report =
            QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), qsizetype(json.size()))).object();
        for (auto it = report.begin(); it != report.end(); ++it)
            ++sources[it.key()];
        if (sourceId.isEmpty() || !report.contains(sourceId))
            return;
        const QJsonValue value = report.value(sourceId);
        if (value.isArray()) {
            for (const QJsonValue &element : value.toArray())
                ++values[label(element)];
        } else {
            ++values[label(value)];
        }
    });

    QJsonArray perDay;
    for (const auto &[day, count] : days)
        perDay.append(QJsonObject{{QStringLiteral("day"), day}, {QStringLiteral("count"), qint64(count)}});
    QJsonArray carried;
    for (const auto &[key, count] : byCount(sources))
        carried.append(QJsonObject{{QStringLiteral("source"), key}, {QStringLiteral("reports"), qint64(count)}});
    QJsonArray distribution;
    for (const auto &[value, count] : byCount(values))
        distribution.append(QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("count"), qint64(count)}});

    const QJsonObject stats{
        {QStringLiteral("product"), QString::fromStdString(product)},
        {QStringLiteral("reportsPerDay"), perDay},
        {QStringLiteral("sources"), carried},
        {QStringLiteral("distribution"),
         QJsonObject{{QStringLiteral("source"), sourceId}, {QStringLiteral("values"), distribution}}},
    };
    return QJsonDocument(stats).toJson(QJsonDocument::Compact).toStdString();
}
