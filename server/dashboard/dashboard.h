#pragma once

#include <optional>
#include <string_view>

namespace mirelo::server {

// One file of the dashboard, embedded in the program at build time.
struct DashboardAsset
{
    std::string_view contentType;
    std::string_view body;
};

// The asset served under "/dashboard/<path>"; an empty path is the page itself.
// Answers nothing for a path that names no asset.
std::optional<DashboardAsset> dashboardAsset(std::string_view path);

} // namespace mirelo::server
