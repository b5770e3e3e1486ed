// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

using namespace mirelo::server;

namespace {

// Turns a message and its fields into one line of plain text, logfmt or JSON and writes it to
// standard error. The logging calls meet in logEvent(), which drops a line beyond the configured
// level before any formatting, formats the others in full and takes a lock only for the write.
// Level and format are atomics, so logging threads read them without that lock.
constexpr std::array<std::string_view, 5> levelNames{"error", "warning", "notice", "info", "debug"};
// Both name tables stand in their enum's order: named() casts an index to the enumerator, and
// formatted() looks a level's name up by its value.
constexpr std::array<std::string_view, 3> formatNames{"text", "logfmt", "json"};

std::atomic<LogLevel> configuredLevel{LogLevel::Notice};
std::atomic<LogFormat> configuredFormat{LogFormat::Text};

template<typename Enum, size_t Size>
std::optional<Enum> named(const std::array<std::string_view, Size> &names, std::string_view name)
{
    // The match is exact, case included: "info" is found at index 3 and gives LogLevel::Info,
    // while "Info" gives nullopt.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return Enum(i);
    }
    return std::nullopt;
}

void writeLine(const std::string &line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// UTC with milliseconds, as ISO 8601.
std::string timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Taken from the same clock reading as the seconds, so the two belong together; the rest below
    // a millisecond is cut off.
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(text + length, sizeof text - length, ".%03dZ", int(millis));
    return text;
}

void appendJsonString(std::string &line, std::string_view text)
{
    line += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '"';
}

// Bare where logfmt allows it, quoted as JSON strings are otherwise.
void appendLogfmtValue(std::string &line, std::string_view text)
{
    // An empty value is quoted as well, giving key="" rather than a key with nothing after it.
    const bool bare =
        !text.empty() && text.find_first_of(" =\"\\") == std::string_view::npos
        && std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (bare)
        line += text;
    else
        appendJsonString(line, text);
}

void appendValue(std::string &line, const LogField &field, LogFormat format)
{
    // Only text depends on the format. Numbers stand bare in all of them, doubles with three
    // decimals: 1.5 becomes 1.500.
    if (const auto *text = std::get_if<std::string_view>(&field.value))
        return format == LogFormat::Json ? appendJsonString(line, *text) : appendLogfmtValue(line, *text);
    if (const auto *number = std::get_if<std::int64_t>(&field.value)) {
        line += std::to_string(*number);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::get<double>(field.value));
    line += text;
}

std::string formatted(LogLevel level, std::string_view message, std::initializer_list<LogField> fields)
{
    // Read once, so that one line never mixes two formats.
    const LogFormat format = configuredFormat;
    std::string line;
    // Plain text leaves out the level and never quotes the message; its fields are written as in
    // logfmt.
    if (format == LogFormat::Text) {
        line = timestamp() + " ";
        line += message;
        for (const LogField &field : fields) {
            line += ' ';
            line += field.key;
            line += '=';
            appendValue(line, field, LogFormat::Logfmt);
        }
        return line;
    }
    // Needs a name of its own, as the head below keeps only a view of it.
    const std::string time = timestamp();
    const std::initializer_list<LogField> head{
        {"time", std::string_view(time)}, {"level", levelNames[size_t(level)]}, {"msg", message}};
    if (format == LogFormat::Json)
        line += '{';
    // Shared by both lists, so that a separator also falls between the head and the caller's first
    // field.
    bool first = true;
    for (const auto &list : {head, fields}) {
        for (const LogField &field : list) {
            if (!first)
                line += format == LogFormat::Json ? "," : " ";
            first = false;
            if (format == LogFormat::Json) {
                appendJsonString(line, field.key);
                line += ':';
            } else {
                line += field.key;
                line += '=';
            }
            appendValue(line, field, format);
        }
    }
    if (format == LogFormat::Json)
        line += '}';
    return line;
}

} // namespace

std::optional<LogLevel> mirelo::server::logLevelNamed(std::string_view name)
{
    return named<LogLevel>(levelNames, name);
}

std::optional<LogFormat> mirelo::server::logFormatNamed(std::string_view name)
{
    return named<LogFormat>(formatNames, name);
}

void mirelo::server::configureLog(LogLevel level, LogFormat format)
{
    configuredLevel = level;
    configuredFormat = format;
}

bool mirelo::server::isLogged(LogLevel level)
{
    // Levels count up from Error: at Notice (2), Warning (1) is logged and Info (3) is not.
    return level <= configuredLevel.load(std::memory_order_relaxed);
}

void mirelo::server::log(LogLevel level, std::string_view message)
{
    logEvent(level, message, {});
}

void mirelo::server::logLine(std::string_view line)
{
    log(LogLevel::Warning, line);
}

void mirelo::server::logEvent(LogLevel level, std::string_view event, std::initializer_list<LogField> fields)
{
    if (isLogged(level))
        writeLine(formatted(level, event, fields));
}
