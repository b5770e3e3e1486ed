// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "route.h"

#include "common/helpers.h"

#include <array>

using namespace mirelo::server;

namespace {

// Indexed by the enum's value, so the order must follow Route exactly: Submit is 2 and finds
// "/receiver/submit/{product}".
constexpr std::array<std::string_view, routeCount> patterns{
    "-",
    "other",
    "/receiver/submit/{product}",
    "/health",
    "/ready",
    "/dashboard",
    "/dashboard/{file}",
    "/api/products",
    "/api/products/{product}/stats",
    "/metrics",
};

constexpr std::string_view submitPath = "/receiver/submit/";
constexpr std::string_view productsPath = "/api/products/";
constexpr std::string_view statsSuffix = "/stats";

} // namespace

std::string_view mirelo::server::routePattern(Route route)
{
    return patterns[std::size_t(route)];
}

Route mirelo::server::routeOf(std::string_view path)
{
    // Any path ending in receiver/submit/<product>, so the server may sit under a proxy's prefix.
    if (path.find(submitPath) != std::string_view::npos)
        return Route::Submit;
    if (path == "/health")
        return Route::Health;
    if (path == "/ready")
        return Route::Ready;
    if (path == "/metrics")
        return Route::Metrics;
    if (path == "/dashboard")
        return Route::Dashboard;
    // "/dashboard/" itself lands here too, with an empty file name.
    if (startsWith(path, "/dashboard/"))
        return Route::DashboardFile;
    if (path == productsPath.substr(0, productsPath.size() - 1))
        return Route::Products;
    // The size check demands at least one character of product and keeps the length below from
    // wrapping. In "/api/products/stats" prefix and suffix share a slash: 19 characters, less 14
    // and 6, would fall below zero. "/api/products/a/stats" has 21 and passes. The path is still
    // encoded here, so "a%2Fb" passes as one segment.
    if (startsWith(path, productsPath) && path.size() > productsPath.size() + statsSuffix.size()
        && path.substr(path.size() - statsSuffix.size()) == statsSuffix
        && path.substr(productsPath.size(), path.size() - productsPath.size() - statsSuffix.size()).find('/')
               == std::string_view::npos)
        return Route::ProductStats;
    return Route::Other;
}
