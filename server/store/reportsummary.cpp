// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportsummary.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <unordered_map>

using namespace mirelo::server;

// Stored reports are checked, compact JSON objects: their members and elements can be
// walked and their values written as labels straight from the text, without building a
// document, and a long value costs no more than its label's length.
namespace {

size_t skipString(std::string_view json, size_t at)
{
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] == '\\')
            ++at;
    }
    return at + 1;
}

size_t skipValue(std::string_view json, size_t at)
{
    int depth = 0;
    while (at < json.size()) {
        const char c = json[at];
        if (c == '"') {
            at = skipString(json, at);
            if (depth == 0)
                return at;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                return at;
            if (--depth == 0)
                return at + 1;
        } else if (c == ',' && depth == 0) {
            return at;
        }
        ++at;
    }
    return at;
}

//! Calls \a member(raw key text, raw value text) for each member of the object \a json.
template<typename Member>
void forEachMember(std::string_view json, Member &&member)
{
    if (json.size() < 2 || json[0] != '{' || json[1] == '}')
        return;
    size_t at = 1;
    while (at < json.size()) {
        const size_t keyEnd = skipString(json, at);
        const std::string_view key = json.substr(at + 1, keyEnd - at - 2);
        const size_t valueEnd = skipValue(json, keyEnd + 1);
        if (!member(key, json.substr(keyEnd + 1, valueEnd - keyEnd - 1)))
            return;
        if (valueEnd >= json.size() || json[valueEnd] != ',')
            return;
        at = valueEnd + 1;
    }
}

//! Calls \a element(raw text) for each element of the array \a json while it answers true.
template<typename Element>
void forEachElement(std::string_view json, Element &&element)
{
    if (json.size() < 2 || json[1] == ']')
        return;
    size_t at = 1;
    while (at < json.size()) {
        const size_t end = skipValue(json, at);
        if (!element(json.substr(at, end - at)) || end >= json.size() || json[end] != ',')
            return;
        at = end + 1;
    }
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

char32_t hexUnit(std::string_view digits)
{
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

//! Appends the text of a JSON string's content (between its quotes), escapes resolved.
void appendUnescaped(std::string &out, std::string_view raw)
{
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        const char escaped = raw[++i];
        switch (escaped) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            char32_t unit = hexUnit(raw.substr(i + 1, 4));
            i += 4;
            if (unit >= 0xd800 && unit < 0xdc00 && i + 6 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u') {
                const char32_t low = hexUnit(raw.substr(i + 3, 4));
                if (low >= 0xdc00 && low < 0xe000) {
                    unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
                    i += 6;
                }
            }
            // Neither a NUL nor a lone surrogate can be stored as text.
            if (unit == 0 || (unit >= 0xd800 && unit < 0xe000))
                unit = 0xfffd;
            appendUtf8(out, unit);
            break;
        }
        default:
            out += escaped;
            break;
        }
    }
}

std::string unescaped(std::string_view raw)
{
    if (raw.find('\\') == std::string_view::npos)
        return std::string(raw);
    std::string text;
    appendUnescaped(text, raw);
    return text;
}

//! A scalar as its text, a number as written without a fraction's last zeros; a nested
//! array or object as its compact JSON.
void appendScalar(std::string &out, std::string_view raw)
{
    switch (raw.empty() ? 0 : raw.front()) {
    case '"':
        appendUnescaped(out, raw.substr(1, raw.size() - 2));
        return;
    case '{':
    case '[':
    case 't':
    case 'f':
    case 'n':
        out += raw;
        return;
    default: {
        // A number reads as written, less the zeros that end a fraction ("1.50" is 1.5);
        // only exponents and long digit strings go through a conversion.
        if (raw.size() <= 16 && raw.find_first_of("eE") == std::string_view::npos) {
            if (raw.find('.') != std::string_view::npos) {
                raw.remove_suffix(raw.size() - 1 - raw.find_last_not_of('0'));
                if (raw.back() == '.')
                    raw.remove_suffix(1);
            }
            out += raw;
            return;
        }
        double number = 0;
        std::from_chars(raw.data(), raw.data() + raw.size(), number);
        char digits[32];
        const auto written = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::general);
        out.append(digits, written.ptr);
    }
    }
}

//! A map as "key: value" pairs in the order of their keys (a repeated key once, with its
//! last value), or, when its one member is "value", as that value.
void appendMap(std::string &out, std::string_view raw)
{
    // Keys written with escapes are kept resolved in a list of their own.
    std::deque<std::string> resolvedKeys;
    std::vector<std::pair<std::string_view, std::string_view>> members;
    members.reserve(8);
    forEachMember(raw, [&](std::string_view key, std::string_view value) {
        if (key.find('\\') != std::string_view::npos) {
            resolvedKeys.push_back(unescaped(key));
            key = resolvedKeys.back();
        }
        members.emplace_back(key, value);
        return true;
    });
    if (members.size() == 1 && members.front().first == "value") {
        appendScalar(out, members.front().second);
        return;
    }
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    bool first = true;
    for (size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].first == members[i].first)
            continue;
        out += first ? "" : ", ";
        first = false;
        out += members[i].first;
        out += ": ";
        appendScalar(out, members[i].second);
    }
}

void appendElement(std::string &out, std::string_view raw)
{
    if (!raw.empty() && raw.front() == '{')
        appendMap(out, raw);
    else
        appendScalar(out, raw);
}

size_t characterCount(std::string_view utf8)
{
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

std::string label(std::string_view raw)
{
    std::string text;
    if (raw.empty() || raw.front() != '[') {
        appendElement(text, raw);
    } else {
        // Enough elements for the label's length; the rest of a long list is not read.
        const size_t enough = 4 * size_t(maximumLabelLength);
        forEachElement(raw, [&](std::string_view element) {
            text += text.empty() ? "" : " | ";
            appendElement(text, element);
            return text.size() <= enough;
        });
        if (text.empty())
            text = "(none)";
    }
    if (characterCount(text) <= size_t(maximumLabelLength))
        return text;
    size_t kept = 0;
    size_t cut = 0;
    while (cut < text.size() && kept < size_t(maximumLabelLength) - 1) {
        ++cut;
        while (cut < text.size() && (text[cut] & 0xc0) == 0x80)
            ++cut;
        ++kept;
    }
    text.resize(cut);
    return text + "\u2026";
}

} // namespace

ReportSummary mirelo::server::summarizeReport(std::string_view json)
{
    ReportSummary summary;
    // Never grows past its reserve, so the names it holds stay where the index points.
    summary.sources.reserve(maximumSourcesPerReport);
    std::vector<std::string_view> rawValues;
    std::unordered_map<std::string_view, size_t> indexOf;
    forEachMember(json, [&](std::string_view rawKey, std::string_view rawValue) {
        std::string resolved;
        std::string_view source = rawKey;
        if (rawKey.find('\\') != std::string_view::npos) {
            resolved = unescaped(rawKey);
            source = resolved;
        }
        const auto found = indexOf.find(source);
        if (found != indexOf.end()) {
            rawValues[found->second] = rawValue;
        } else if (summary.sources.size() == maximumSourcesPerReport
                   || characterCount(source) > size_t(maximumLabelLength)) {
            summary.otherSources = true;
        } else {
            summary.sources.push_back({std::string(source), std::string()});
            indexOf.emplace(summary.sources.back().source, summary.sources.size() - 1);
            rawValues.push_back(rawValue);
        }
        return true;
    });
    for (size_t i = 0; i < summary.sources.size(); ++i)
        summary.sources[i].label = label(rawValues[i]);
    return summary;
}
