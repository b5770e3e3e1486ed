// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "log.h"

#include <cstdio>
#include <mutex>

// Holds one lock over text, newline and flush, so that lines logged here by several threads never
// mix.
void mirelo::server::logLine(std::string_view line)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
