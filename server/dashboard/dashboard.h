// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// dashboard/ holds the dashboard: its page, script and styles embedded in the program, and the
// figures its data routes answer with.

#ifndef MIRELO_SERVER_DASHBOARD_H
#define MIRELO_SERVER_DASHBOARD_H

#include <optional>
#include <string_view>

namespace mirelo::server {

//! One file of the dashboard, embedded in the program at build time.
struct DashboardAsset
{
    std::string_view contentType;
    std::string_view body;
};

//! The dashboard's file at \a path (the part after "/dashboard/"; "" is the page), if there is one.
std::optional<DashboardAsset> dashboardAsset(std::string_view path);

} // namespace mirelo::server

#endif
