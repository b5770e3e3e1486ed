// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "database.h"

#include <charconv>

using namespace mirelo::server;

std::int64_t Row::integer(int column) const
{
    const std::string_view digits = text(column);
    std::int64_t value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
        throw StoreError("not an integer: " + std::string(digits));
    return value;
}
