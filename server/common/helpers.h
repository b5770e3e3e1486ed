// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// common/ holds what several folders share: the time, text checks, product identifiers, the
// server's options and the skeleton of its threads.

#ifndef MIRELO_SERVER_HELPERS_H
#define MIRELO_SERVER_HELPERS_H

#include <cstdint>
#include <string_view>

namespace mirelo::server {

//! Milliseconds since the epoch, as reports and surveys are stamped.
std::int64_t currentTime();

inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace mirelo::server

#endif
