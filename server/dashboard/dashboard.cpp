// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "dashboard.h"

#include "dashboardassets.h"

namespace mirelo::server {

// Finds a file by a linear scan of the embedded table, the empty path standing for index.html;
// names must match exactly, and the views returned point at the embedded bytes.
std::optional<DashboardAsset> dashboardAsset(std::string_view path)
{
    if (path.empty())
        path = "index.html";
    for (std::size_t i = 0; i < embeddedDashboardFileCount; ++i) {
        const EmbeddedFile &file = embeddedDashboardFiles[i];
        if (file.name == path)
            return DashboardAsset{file.contentType, file.body};
    }
    return std::nullopt;
}

} // namespace mirelo::server
