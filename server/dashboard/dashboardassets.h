// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_DASHBOARDASSETS_H
#define MIRELO_SERVER_DASHBOARDASSETS_H

#include <cstddef>
#include <string_view>

namespace mirelo::server {

// A file embedded by embed-files.cmake, which generates the definitions below.
struct EmbeddedFile
{
    std::string_view name;
    std::string_view contentType;
    std::string_view body;
};

extern const EmbeddedFile embeddedDashboardFiles[];
extern const std::size_t embeddedDashboardFileCount;

} // namespace mirelo::server

#endif
