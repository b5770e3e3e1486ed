#include "dashboard.h"

std::optional<mirelo::server::DashboardAsset> mirelo::server::dashboardAsset(std::string_view path)
{
    if (!path.empty())
        return std::nullopt;
    return DashboardAsset{"text/html; charset=utf-8",
                          "<!DOCTYPE html><html><head><title>Mirelo</title></head><body><p>Dashboard</p></body></html>\n"};
}
