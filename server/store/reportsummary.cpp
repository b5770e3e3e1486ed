// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "reportsummary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <deque>
#include <functional>
#include <optional>

using namespace mirelo::server;

// Stored reports are checked, compact JSON objects: their members and elements can be
// walked and their values written as labels straight from the text, without building a
// document, and a long value costs no more than its label's length.
//
// The connection's thread makes a summary for every report received, so what follows keeps
// allocations few: the names and labels in one text, the sources found through a table on
// the stack, one scratch list for the maps of a report. Written plainly (a string for each
// name and label, a hash map of the names, a list for each map) the server spent half as
// much again of its processor time per report stored, 42-55 us against 29-36 on SQLite and
// 29-43 against 21-28 on PostgreSQL, which at 1,000 connections then stored 17,000-19,000
// reports a second instead of 25,000-31,000 (bench/server/run-load.sh ingestion --threads
// 1, the one I/O thread of a machine of two processors; two runs of three rounds each).
namespace {

size_t skipString(std::string_view json, size_t at)
{
    // To the next quote that is not escaped: one that an even run of backslashes precedes.
    for (;;) {
        at = json.find('"', at + 1);
        if (at == std::string_view::npos)
            return json.size() + 1;
        size_t backslashes = 0;
        while (json[at - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return at + 1;
    }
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
        if (raw.size() <= 16 && std::none_of(raw.begin(), raw.end(), [](char c) { return c == 'e' || c == 'E'; })) {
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

//! The members of one map value being written; kept by the caller, so that the maps of a
//! report share its allocations.
struct MapScratch
{
    std::vector<std::pair<std::string_view, std::string_view>> members;
    // Keys written with escapes, resolved; most reports have none, and need no list.
    std::optional<std::deque<std::string>> resolvedKeys;
};

//! A map as "key: value" pairs in the order of their keys (a repeated key once, with its
//! last value), or, when its one member is "value", as that value.
void appendMap(std::string &out, std::string_view raw, MapScratch &scratch)
{
    auto &members = scratch.members;
    members.clear();
    forEachMember(raw, [&](std::string_view key, std::string_view value) {
        if (key.find('\\') != std::string_view::npos) {
            if (!scratch.resolvedKeys)
                scratch.resolvedKeys.emplace();
            key = scratch.resolvedKeys->emplace_back(unescaped(key));
        }
        members.emplace_back(key, value);
        return true;
    });
    if (members.size() == 1 && members.front().first == "value") {
        appendScalar(out, members.front().second);
        return;
    }
    const auto byKey = [](const auto &a, const auto &b) { return a.first < b.first; };
    // Most maps are small: sorted in place, without the buffer a stable sort takes.
    if (members.size() <= 16) {
        for (size_t i = 1; i < members.size(); ++i) {
            for (size_t j = i; j > 0 && byKey(members[j], members[j - 1]); --j)
                std::swap(members[j], members[j - 1]);
        }
    } else {
        std::stable_sort(members.begin(), members.end(), byKey);
    }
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

void appendElement(std::string &out, std::string_view raw, MapScratch &scratch)
{
    if (!raw.empty() && raw.front() == '{')
        appendMap(out, raw, scratch);
    else
        appendScalar(out, raw);
}

size_t characterCount(std::string_view utf8)
{
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

//! Appends the label of the value \a raw to \a out.
void appendLabel(std::string &out, std::string_view raw, MapScratch &scratch)
{
    const size_t start = out.size();
    if (raw.empty() || raw.front() != '[') {
        appendElement(out, raw, scratch);
    } else {
        // Enough elements for the label's length; the rest of a long list is not read.
        const size_t enough = start + 4 * size_t(maximumLabelLength);
        forEachElement(raw, [&](std::string_view element) {
            out += out.size() == start ? "" : " | ";
            appendElement(out, element, scratch);
            return out.size() <= enough;
        });
        if (out.size() == start)
            out += "(none)";
    }
    // No more bytes than characters allowed: the count is not needed.
    if (out.size() - start <= size_t(maximumLabelLength)
        || characterCount(std::string_view(out).substr(start)) <= size_t(maximumLabelLength))
        return;
    size_t kept = 0;
    size_t cut = start;
    while (cut < out.size() && kept < size_t(maximumLabelLength) - 1) {
        ++cut;
        while (cut < out.size() && (out[cut] & 0xc0) == 0x80)
            ++cut;
        ++kept;
    }
    out.resize(cut);
    out += "\u2026";
}

/*! The positions of a report's listed sources by name: open addressing in a table on the
 *  stack, as a report lists at most maximumSourcesPerReport of them.
 */
class SourceIndex
{
public:
    SourceIndex() { slots.fill(empty); }

    //! The slot of \a name: holding its position, or empty where it goes.
    std::int16_t &slotOf(std::string_view name, const std::vector<std::string_view> &names)
    {
        for (size_t slot = std::hash<std::string_view>()(name) & (slots.size() - 1);;
             slot = (slot + 1) & (slots.size() - 1)) {
            if (slots[slot] == empty || names[size_t(slots[slot])] == name)
                return slots[slot];
        }
    }

    static constexpr std::int16_t empty = -1;

private:
    // Twice the sources a report lists, so that a search meets an empty slot soon.
    std::array<std::int16_t, 2 * maximumSourcesPerReport> slots;
};

} // namespace

ReportSummary mirelo::server::summarizeReport(std::string_view json)
{
    ReportSummary summary;
    std::vector<std::string_view> names;
    std::vector<std::string_view> rawValues;
    names.reserve(maximumSourcesPerReport);
    rawValues.reserve(maximumSourcesPerReport);
    MapScratch scratch;
    std::optional<std::deque<std::string>> resolvedNames;
    SourceIndex index;
    forEachMember(json, [&](std::string_view source, std::string_view rawValue) {
        if (source.find('\\') != std::string_view::npos) {
            if (!resolvedNames)
                resolvedNames.emplace();
            source = resolvedNames->emplace_back(unescaped(source));
        }
        std::int16_t &slot = index.slotOf(source, names);
        if (slot != SourceIndex::empty) {
            rawValues[size_t(slot)] = rawValue;
        } else if (names.size() == maximumSourcesPerReport
                   || (source.size() > size_t(maximumLabelLength)
                       && characterCount(source) > size_t(maximumLabelLength))) {
            summary.otherSources = true;
        } else {
            slot = std::int16_t(names.size());
            names.push_back(source);
            rawValues.push_back(rawValue);
        }
        return true;
    });
    summary.spans.reserve(names.size());
    summary.text.reserve(json.size() / 2);
    for (size_t i = 0; i < names.size(); ++i) {
        ReportSummary::Span span;
        span.source = std::uint32_t(summary.text.size());
        span.sourceSize = std::uint32_t(names[i].size());
        summary.text += names[i];
        span.label = std::uint32_t(summary.text.size());
        appendLabel(summary.text, rawValues[i], scratch);
        span.labelSize = std::uint32_t(summary.text.size() - span.label);
        summary.spans.push_back(span);
    }
    return summary;
}
