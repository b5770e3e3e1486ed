// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ROUTE_H
#define MIRELO_SERVER_ROUTE_H

#include <cstddef>
#include <string_view>

namespace mirelo::server {

/*! The routes the server answers. Metrics and the access log name a request by its
 *  route's pattern, never by its path, so that what a client invents (a product id, a
 *  file name) neither grows the set of names nor reaches the log.
 */
enum class Route {
    None, //!< no request line was read
    Other, //!< no route serves the path
    Submit,
    Health,
    Ready,
    Dashboard,
    DashboardFile,
    Products,
    ProductStats,
    Metrics,
};
inline constexpr std::size_t routeCount = std::size_t(Route::Metrics) + 1;

std::string_view routePattern(Route route);

//! The route serving \a path (a request target without its query).
Route routeOf(std::string_view path);

} // namespace mirelo::server

#endif
