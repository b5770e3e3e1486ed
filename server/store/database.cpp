// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "database.h"

#include <charconv>

using namespace mirelo::server;

// Builds the column and parameter lists for SQL statements, and reads integers out of result
// texts.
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
        // Numbers run on across rows: with 2 columns, row 1, column 0 gives 1 * 2 + 0 + 1, so $3.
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
    // Empty text, text without a leading number and values beyond 64 bits all throw.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
        throw StoreError("not an integer: " + std::string(digits));
    return value;
}
