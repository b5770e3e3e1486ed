// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_RESPONSES_H
#define MIRELO_SERVER_RESPONSES_H

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// After the standard headers: Boost 1.83's Beast uses std::uint32_t without including
// <cstdint>, which GCC 14's library headers no longer bring along.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace mirelo::server {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

//! An answer with \a status and no body, for the HTTP \a version and keep-alive given.
Response emptyResponse(boost::beast::http::status status, unsigned version, bool keepAlive);

//! A 200 answer carrying \a body as JSON, which no cache keeps.
Response jsonResponse(std::string body, unsigned version, bool keepAlive);

//! An answer {"error": message} with \a status.
Response errorResponse(boost::beast::http::status status, std::string_view message, unsigned version, bool keepAlive);

//! A 503 that tells the client to come back after \a retryAfter; the connection is closed.
Response busyResponse(std::string_view message, std::chrono::seconds retryAfter, unsigned version);

} // namespace mirelo::server

#endif
