// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_LOG_H
#define MIRELO_SERVER_LOG_H

#include <string_view>

namespace mirelo::server {

//! Writes one line to standard error (the journal, under systemd); safe from any thread.
void logLine(std::string_view line);

} // namespace mirelo::server

#endif
