// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "preparedstatements.h"

#include <algorithm>

using namespace mirelo::server;

// Maps statement text to its server-side name; find() goes by text, forget() by name.
const std::string *PreparedStatements::find(std::string_view sql) const
{
    const auto found = names.find(sql);
    return found == names.end() ? nullptr : &found->second;
}

std::string PreparedStatements::newName()
{
    // Counts on through clear() and forget(), from s1, so the map's size does not matter.
    return "s" + std::to_string(++named);
}

void PreparedStatements::remember(std::string_view sql, std::string name)
{
    const auto found = names.find(sql);
    if (found == names.end())
        names.emplace(std::string(sql), std::move(name));
    else
        found->second = std::move(name);
}

void PreparedStatements::forget(const std::string &name)
{
    const auto prepared =
        std::find_if(names.begin(), names.end(), [&](const auto &statement) { return statement.second == name; });
    // Nothing matches when remember() has since replaced the name; the newer one stays.
    if (prepared != names.end())
        names.erase(prepared);
}
