// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "stats.h"

#include "store/store.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace mirelo::server;

namespace {

// Turns the stored reports of one product into a compact JSON text: reports per day, reports per
// source, and the distribution of values of one chosen source. productStats() makes a single pass
// over the rows, in which MemberWalker cuts each report into raw key and value slices and just the
// chosen source's value goes through parsedValue() and label(). Keys are counted in their raw,
// still escaped form and decoded with keyText() after the pass, where different spellings of one
// key are added together. byCount() then orders the counts for the answer.
QString scalarLabel(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is labelled
        // 0.3, and 6 and 6.0 both become 6 and share one count.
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
    // Reached for an undefined value, which is what parsedValue() gives for text that does not
    // parse; it is counted under an empty label.
    return QString();
}

// A map reads as its member values in key order, so {"major":6,"minor":4} gives "6 4".
QString label(const QJsonValue &value)
{
    if (!value.isObject())
        return scalarLabel(value);
    // Only the outer level is flattened: a member that is itself an object or array stays compact
    // JSON, so {"a":{"b":1},"c":2} gives {"b":1} 2.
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
    // The copy starts in key order and a stable sort leaves ties in place: a=2, b=5, c=2 comes out
    // as b, a, c.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

// Stored reports are checked, compact JSON objects: their members can be walked without
// building a document, and only the value of the chosen source is parsed.
class MemberWalker
{
public:
    // Keeps a view, not a copy, so the text must outlive the walker and every slice it hands out.
    // The position moves on with the walk, so a walker serves for one walk.
    explicit MemberWalker(std::string_view json)
        : json(json)
    {}

    //! Calls \a member(raw key text, raw value text) for each top-level member.
    template<typename Member>
    void walk(Member &&member)
    {
        // An empty object has no key to read, and the length is tested first because both
        // characters are looked at.
        if (json.size() < 2 || json[at] != '{' || json[1] == '}')
            return;
        ++at;
        while (at < json.size()) {
            const size_t keyStart = at;
            skipString();
            // The slice leaves out both quotes: in {"os":1} the key starts at 1 and skipString()
            // stops at 5, so substr(2, 2) gives os.
            const std::string_view key = json.substr(keyStart + 1, at - keyStart - 2);
            ++at; // ':'
            const size_t valueStart = at;
            skipValue();
            member(key, json.substr(valueStart, at - valueStart));
            if (at >= json.size() || json[at] != ',')
                return;
            ++at;
        }
    }

private:
    void skipString()
    {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. Ends one past the closing quote.
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\')
                ++at;
        }
        ++at;
    }
    void skipValue()
    {
        // Braces and brackets share one depth, which is enough for JSON already checked. Stops on
        // the comma or brace after the value: for [1,{"a":2}] the depth goes 1, 2, 1, 0, and the
        // comma inside is passed over.
        int depth = 0;
        while (at < json.size()) {
            const char c = json[at];
            // Strings are skipped whole, so that brackets and commas within them are not taken for
            // structure.
            if (c == '"') {
                skipString();
                if (depth == 0)
                    return;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // At depth 0 this brace closes the enclosing object and ends a bare number, true,
                // false or null; it is left for walk() to see.
                if (depth == 0)
                    return;
                if (--depth == 0) {
                    ++at;
                    return;
                }
            } else if (c == ',' && depth == 0) {
                return;
            }
            ++at;
        }
    }

    std::string_view json;
    size_t at = 0;
};

QJsonValue parsedValue(std::string_view raw)
{
    QByteArray wrapped;
    wrapped.reserve(qsizetype(raw.size()) + 2);
    // A bare scalar is not accepted as a document by every Qt version, so 6 is parsed as [6] and
    // taken out again.
    wrapped.append('[').append(raw.data(), qsizetype(raw.size())).append(']');
    return QJsonDocument::fromJson(wrapped).array().first();
}

QString keyText(std::string_view raw)
{
    // Without a backslash the raw text is the key itself; otherwise the JSON parser decodes the
    // escapes.
    if (raw.find('\\') == std::string_view::npos)
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    return parsedValue("\"" + std::string(raw) + "\"").toString();
}

} // namespace

std::string mirelo::server::productStats(Store &store, const std::string &product, const std::string &source)
{
    constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;
    const QString sourceId = QString::fromStdString(source);
    std::map<std::int64_t, std::int64_t> days;
    std::unordered_map<std::string_view, std::int64_t> rawSources;
    // Owns the texts that the keys of rawSources point into. Each string has its own allocation,
    // as a growing vector would move the strings, and short ones keep their characters inside the
    // object.
    std::vector<std::unique_ptr<std::string>> keyStore;
    std::map<QString, std::int64_t> values;
    std::vector<std::string_view> keys;

    store.forEachReport(product, [&](std::int64_t receivedAt, std::string_view json) {
        // Division truncates towards zero, so times before the epoch are shifted to round down: -1
        // gives -86400000 / 86400000 = -1, not day 0.
        ++days[receivedAt >= 0 ? receivedAt / dayMSecs : (receivedAt - dayMSecs + 1) / dayMSecs];
        keys.clear();
        std::string_view chosen;
        bool carries = false;
        MemberWalker(json).walk([&](std::string_view key, std::string_view value) {
            keys.push_back(key);
            // Keys without escapes are compared as they stand, which spares a conversion for each
            // member of each report.
            const bool isSource = key.find('\\') == std::string_view::npos ? key == source : keyText(key) == sourceId;
            if (!source.empty() && isSource) {
                // A repeated member counts once, with its last value.
                chosen = value;
                carries = true;
            }
        });
        // Sorting brings equal keys together for unique(), so a member repeated in one report adds
        // one to its source.
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (const std::string_view key : keys) {
            auto found = rawSources.find(key);
            if (found == rawSources.end()) {
                // The report's text goes with the row: keep the key for the map.
                keyStore.push_back(std::make_unique<std::string>(key));
                found = rawSources.emplace(*keyStore.back(), 0).first;
            }
            ++found->second;
        }
        if (!carries)
            return;
        const QJsonValue value = parsedValue(chosen);
        if (value.isArray()) {
            // Each element counts by itself, so the counts can add up to more than the number of
            // reports, and an empty array adds nothing.
            for (const QJsonValue &element : value.toArray())
                ++values[label(element)];
        } else {
            ++values[label(value)];
        }
    });

    std::map<QString, std::int64_t> sources;
    for (const auto &[key, count] : rawSources)
        sources[keyText(key)] += count;

    QJsonArray perDay;
    for (const auto &[day, count] : days) {
        // Turns the day number back into its midnight in UTC: day 1 is 86400000 ms, which reads
        // 1970-01-02.
        const QString date = QDateTime::fromMSecsSinceEpoch(day * dayMSecs, Qt::UTC).date().toString(Qt::ISODate);
        perDay.append(QJsonObject{{QStringLiteral("day"), date}, {QStringLiteral("count"), qint64(count)}});
    }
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
