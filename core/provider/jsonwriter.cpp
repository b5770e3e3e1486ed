// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "jsonwriter_p.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Vantora;

namespace {

constexpr int indentWidth = 4;

// Expects a digit from 0 to 15; 11 gives 'b'.
char hexDigit(uint digit)
{
    return char(digit < 10 ? '0' + digit : 'a' + digit - 10);
}

// What Qt writes for an object or array of its own, indented as deep as this value.
QByteArray qtJson(const QJsonValue &value, int depth)
{
    const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
    QByteArray text = document.toJson(QJsonDocument::Indented);
    text.chop(1); // the document's final newline
    if (depth > 0) {
        // JSON strings hold no raw newline: each one starts a line, indented one level more.
        text.replace('\n', '\n' + QByteArray(qsizetype(indentWidth) * depth, ' '));
    }
    return text;
}

} // namespace

// The size is only a first guess, since room() enlarges the buffer. Its bytes may stay
// uninitialized because take() cuts off everything past the written part.
JsonWriter::JsonWriter(qsizetype expectedSize)
    : buffer(expectedSize, Qt::Uninitialized)
{}

// Tells whether write() can handle the value, and everything nested in it, without handing a part
// to Qt's own writer. The types listed here must therefore match the cases in write(). An empty
// map or list counts as direct.
bool JsonWriter::isDirect(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    case QMetaType::QVariantMap: {
        // The type id has just confirmed what the variant holds, so the cast is valid and reads
        // the map in place, without a copy.
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        return std::all_of(map.cbegin(), map.cend(), isDirect);
    }
    case QMetaType::QVariantList: {
        const auto &list = *static_cast<const QVariantList *>(value.constData());
        return std::all_of(list.cbegin(), list.cend(), isDirect);
    }
    default:
        return false;
    }
}

// Cuts the buffer to the written length and moves it out. The writer then starts again from an
// empty buffer.
QByteArray JsonWriter::take()
{
    buffer.truncate(used);
    used = 0;
    return std::move(buffer);
}

// Returns where the next bytes go, with space for at least the given size, but doesn't advance the
// write position: the caller adds to it what it really wrote. The pointer holds only until the
// next call, which may move the buffer. Growth at least doubles: with 90 of 100 bytes used, a
// request for 20 resizes to 200.
char *JsonWriter::room(qsizetype size)
{
    if (buffer.size() - used < size)
        buffer.resize(std::max(2 * buffer.size(), used + size));
    return buffer.data() + used;
}

void JsonWriter::writeRaw(const char *text, qsizetype size)
{
    std::memcpy(room(size), text, size_t(size));
    used += size;
}

void JsonWriter::writeIndent(int depth)
{
    const qsizetype size = qsizetype(indentWidth) * depth;
    std::memset(room(size), ' ', size_t(size));
    used += size;
}

// The depth is the nesting level of the value itself. Scalars ignore it; maps and lists need it to
// indent their entries and closing bracket.
void JsonWriter::write(const QVariant &value, int depth)
{
    const void *data = value.constData();
    switch (value.typeId()) {
    case QMetaType::Bool:
        if (*static_cast<const bool *>(data))
            writeRaw("true");
        else
            writeRaw("false");
        break;
    case QMetaType::Int:
        writeInteger(*static_cast<const int *>(data));
        break;
    case QMetaType::LongLong:
        writeInteger(*static_cast<const qlonglong *>(data));
        break;
    case QMetaType::Double:
        writeDouble(*static_cast<const double *>(data));
        break;
    case QMetaType::QString:
        writeString(*static_cast<const QString *>(data));
        break;
    case QMetaType::QVariantMap:
        writeMap(*static_cast<const QVariantMap *>(data), depth);
        break;
    case QMetaType::QVariantList:
        writeList(*static_cast<const QVariantList *>(data), depth);
        break;
    default: {
        const QByteArray text = qtJson(QJsonValue::fromVariant(value), depth);
        writeRaw(text.constData(), text.size());
        break;
    }
    }
}

void JsonWriter::writeInteger(qint64 value)
{
    // Digits from the end of a buffer large enough for the longest qint64.
    char digits[24];
    char *const end = digits + sizeof digits;
    char *cursor = end;
    // Negated as unsigned, because the lowest qint64, -9223372036854775808, has no positive
    // counterpart in that type.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    // The body runs once before the test, so that 0 still yields a digit.
    do {
        *--cursor = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--cursor = '-';
    writeRaw(cursor, end - cursor);
}

void JsonWriter::writeDouble(double value)
{
    // JSON has no NaN nor infinity: Qt writes null for them.
    if (!qIsFinite(value)) {
        writeRaw("null");
        return;
    }
    // Qt keeps whole numbers that a double holds exactly (up to 2^53) as integers, which
    // it writes in full, and -0 among them as 0.
    constexpr double exactIntegers = 9007199254740992.0;
    // The bound also keeps the cast to qint64 within range: 3.0 becomes 3, while 1e300, a whole
    // number too, goes on to the general form below.
    if (std::abs(value) <= exactIntegers && value == std::trunc(value)) {
        writeInteger(qint64(value));
        return;
    }
    // Asks for the fewest digits that still read back as the same double, so 0.1 stays 0.1.
    const QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    writeRaw(text.constData(), text.size());
}

// The caller has already placed the cursor where the opening brace belongs, after a key or an
// indent, so only the entries and the closing brace are indented here. Entries come out in key
// order, as QMap iterates.
void JsonWriter::writeMap(const QVariantMap &map, int depth)
{
    writeRaw("{\n");
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            writeRaw(",\n");
        writeIndent(depth + 1);
        writeString(it.key());
        writeRaw(": ");
        write(it.value(), depth + 1);
    }
    // The opening brace has already ended its line, so an empty map must not add a second newline.
    if (!map.isEmpty())
        writeRaw("\n");
    writeIndent(depth);
    writeRaw("}");
}

// Follows the layout of writeMap(): elements stand one level deeper than the brackets, and an
// empty list still spans two lines.
void JsonWriter::writeList(const QVariantList &list, int depth)
{
    writeRaw("[\n");
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            writeRaw(",\n");
        writeIndent(depth + 1);
        write(list.at(i), depth + 1);
    }
    if (!list.isEmpty())
        writeRaw("\n");
    writeIndent(depth);
    writeRaw("]");
}

void JsonWriter::writeString(QStringView text)
{
    // At most six bytes per UTF-16 unit (an escape), and the quotes.
    char *const start = room(6 * text.size() + 2);
    // Space for the worst case is reserved once, so the loop writes through the cursor without
    // further checks and must not call room(). For "ab", 14 bytes are reserved and 4 used.
    char *cursor = start;
    *cursor++ = '"';
    const char16_t *source = text.utf16();
    const char16_t *const end = source + text.size();
    while (source != end) {
        // UTF-8 takes one byte below 0x80, two below 0x800, three for other single units and four
        // for a surrogate pair. The unit 0xe9 becomes c3 a9.
        const char16_t unit = *source++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                *cursor++ = char(unit);
                continue;
            }
            *cursor++ = '\\';
            switch (unit) {
            case '"':
                *cursor++ = '"';
                break;
            case '\\':
                *cursor++ = '\\';
                break;
            case '\b':
                *cursor++ = 'b';
                break;
            case '\f':
                *cursor++ = 'f';
                break;
            case '\n':
                *cursor++ = 'n';
                break;
            case '\r':
                *cursor++ = 'r';
                break;
            case '\t':
                *cursor++ = 't';
                break;
            // Control characters without a short escape are all below 0x20, so the first two hex
            // digits are always 0: 0x1f is written as 001f.
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(unit >> 4);
                *cursor++ = hexDigit(unit & 0xf);
                break;
            }
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && source != end && QChar::isLowSurrogate(*source)) {
            // Consumes the low surrogate as well, which the condition above has only peeked at.
            // The pair d83d de00 gives 1f600, written as f0 9f 98 80.
            const char32_t point = QChar::surrogateToUcs4(unit, *source++);
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form: Qt writes it as an escape.
            *cursor++ = '\\';
            *cursor++ = 'u';
            *cursor++ = hexDigit(unit >> 12);
            *cursor++ = hexDigit((unit >> 8) & 0xf);
            *cursor++ = hexDigit((unit >> 4) & 0xf);
            *cursor++ = hexDigit(unit & 0xf);
        }
    }
    *cursor++ = '"';
    // Counts only the bytes written; the rest of the reserved space is free for the next call.
    used += cursor - start;
}
