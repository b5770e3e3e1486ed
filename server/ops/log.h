// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// ops/ holds what the operator sees of the running server: its log, its outage lines and its
// metrics.

#ifndef MIRELO_SERVER_LOG_H
#define MIRELO_SERVER_LOG_H

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <variant>

namespace mirelo::server {

//! How much is logged: each level includes those before it.
enum class LogLevel {
    Error,
    Warning,
    Notice,
    Info,
    Debug
};
//! Plain lines after their time, key=value pairs (logfmt), or one JSON object per line.
enum class LogFormat {
    Text,
    Logfmt,
    Json
};

std::optional<LogLevel> logLevelNamed(std::string_view name);
std::optional<LogFormat> logFormatNamed(std::string_view name);

//! Set once at start, before the threads that log; by default notices in plain text.
void configureLog(LogLevel level, LogFormat format);
bool isLogged(LogLevel level);

//! Writes one line to standard error (the journal, under systemd); safe from any thread.
void log(LogLevel level, std::string_view message);
//! A warning, the level of what the store and its threads report.
void logLine(std::string_view line);

struct LogField
{
    std::string_view key;
    std::variant<std::string_view, std::int64_t, double> value;
};

//! One line for \a event with its fields, such as the access log's line per request.
void logEvent(LogLevel level, std::string_view event, std::initializer_list<LogField> fields);

} // namespace mirelo::server

#endif
