// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportsummary.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <unordered_map>

using namespace mirelo::server;

namespace {

// Stored reports are checked, compact JSON objects: their members can be walked without
// building a document, and only the values of the counted sources are parsed.
class MemberWalker
{
public:
    explicit MemberWalker(std::string_view json)
        : json(json)
    {}

    //! Calls \a member(raw key text, raw value text) for each top-level member.
    template<typename Member>
    void walk(Member &&member)
    {
        if (json.size() < 2 || json[at] != '{' || json[1] == '}')
            return;
        ++at;
        while (at < json.size()) {
            const size_t keyStart = at;
            skipString();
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
        for (++at; at < json.size() && json[at] != '"'; ++at) {
            if (json[at] == '\\')
                ++at;
        }
        ++at;
    }
    void skipValue()
    {
        int depth = 0;
        while (at < json.size()) {
            const char c = json[at];
            if (c == '"') {
                skipString();
                if (depth == 0)
                    return;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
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
    wrapped.append('[').append(raw.data(), qsizetype(raw.size())).append(']');
    return QJsonDocument::fromJson(wrapped).array().first();
}

std::string keyText(std::string_view raw)
{
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    return parsedValue("\"" + std::string(raw) + "\"").toString().toStdString();
}

QString compact(const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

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
    case QJsonValue::Object:
        return compact(value);
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

QString mapLabel(const QJsonObject &map)
{
    if (map.size() == 1 && map.begin().key() == QLatin1String("value"))
        return scalarLabel(map.begin().value());
    QStringList pairs;
    for (auto it = map.begin(); it != map.end(); ++it)
        pairs.append(it.key() + QLatin1String(": ") + scalarLabel(it.value()));
    return pairs.join(QLatin1String(", "));
}

QString elementLabel(const QJsonValue &value)
{
    return value.isObject() ? mapLabel(value.toObject()) : scalarLabel(value);
}

QString label(const QJsonValue &value)
{
    if (!value.isArray())
        return elementLabel(value);
    const QJsonArray list = value.toArray();
    if (list.isEmpty())
        return QStringLiteral("(none)");
    QStringList elements;
    for (const QJsonValue &element : list)
        elements.append(elementLabel(element));
    return elements.join(QLatin1String(" | "));
}

std::string bounded(QString text)
{
    if (text.size() > maximumLabelLength) {
        qsizetype cut = maximumLabelLength - 1;
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut) + QChar(0x2026);
    }
    return text.toStdString();
}

} // namespace

ReportSummary mirelo::server::summarizeReport(std::string_view json)
{
    ReportSummary summary;
    std::vector<std::string_view> rawValues;
    std::unordered_map<std::string, size_t> indexOf;
    MemberWalker(json).walk([&](std::string_view rawKey, std::string_view rawValue) {
        std::string source = keyText(rawKey);
        const auto found = indexOf.find(source);
        if (found != indexOf.end()) {
            rawValues[found->second] = rawValue;
            return;
        }
        // UTF-8 has at least one byte per character: most names need no counting.
        if (summary.sources.size() == maximumSourcesPerReport
            || (source.size() > size_t(maximumLabelLength)
                && QString::fromStdString(source).size() > maximumLabelLength)) {
            summary.otherSources = true;
            return;
        }
        indexOf.emplace(source, summary.sources.size());
        summary.sources.push_back({std::move(source), std::string()});
        rawValues.push_back(rawValue);
    });
    for (size_t i = 0; i < summary.sources.size(); ++i)
        summary.sources[i].label = bounded(label(parsedValue(rawValues[i])));
    return summary;
}
