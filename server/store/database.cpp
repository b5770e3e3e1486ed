// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "database.h"

#include <charconv>

using namespace mirelo::server;

// Holds what the database engines share: builders of SQL text, the reading of integers from a
// row's text, and the default behaviour of Database. By default commit() and rollback() go through
// the engine's own execute(), while the hooks for schema, partitions and notifications do nothing
// until an engine overrides them.
std::string mirelo::server::columnList(const std::vector<std::string_view> &columns)
{
    std::string list;
    for (const std::string_view column : columns)
        (list += list.empty() ? "" : ", ") += column;
    return list;
}

std::string mirelo::server::rowParameters(std::size_t columns, std::size_t rows)
{
    std::string text;
    for (std::size_t row = 0; row < rows; ++row) {
        text += row ? ", (" : "(";
        // The numbers run on across rows: with two columns, the second row starts at 1 * 2 + 0 +
        // 1, which is $3.
        for (std::size_t column = 0; column < columns; ++column)
            text += (column ? ", $" : "$") + std::to_string(row * columns + column + 1);
        text += ')';
    }
    return text;
}

std::int64_t Row::integer(int column) const
{
    const std::string_view digits = text(column);
    std::int64_t value = 0;
    // An empty text or a number beyond 64 bits also ends in StoreError.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
        throw StoreError("not an integer: " + std::string(digits));
    return value;
}

void Database::commit()
{
    execute("COMMIT");
}

void Database::rollback()
{
    execute("ROLLBACK");
}

void Database::lockSchema() {}

std::vector<std::string_view> Database::ownSchemaStep(std::size_t) const
{
    return {};
}

void Database::placeReportAt(std::int64_t) {}

void Database::prepareForReportsAt(std::int64_t) {}

std::int64_t Database::dropReportsBefore(std::int64_t)
{
    // Zero leaves all the old rows for the store to delete.
    return 0;
}

void Database::notify(std::string_view) {}

std::unique_ptr<ChangeListener> Database::listen(std::string_view, std::string_view, std::function<void()>)
{
    return nullptr;
}
