// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "responses.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace mirelo::server;
namespace http = boost::beast::http;

// Builds answers in layers: busyResponse() adds to errorResponse(), which changes the status of a
// jsonResponse(), which starts from emptyResponse(). A header set in a lower layer therefore
// reaches all those above it, so errors too are sent with nosniff and no-store.
Response mirelo::server::emptyResponse(http::status status, unsigned version, bool keepAlive)
{
    Response answer(status, version);
    answer.keep_alive(keepAlive);
    answer.set("X-Content-Type-Options", "nosniff");
    return answer;
}

Response mirelo::server::jsonResponse(std::string body, unsigned version, bool keepAlive)
{
    Response answer = emptyResponse(http::status::ok, version, keepAlive);
    answer.set(http::field::content_type, "application/json");
    answer.set(http::field::cache_control, "no-store");
    answer.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is filled in.
    answer.prepare_payload();
    return answer;
}

Response mirelo::server::errorResponse(http::status status, std::string_view message, unsigned version, bool keepAlive)
{
    Response answer =
        jsonResponse(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                                QString::fromUtf8(message.data(), qsizetype(message.size()))}})
                         .toJson(QJsonDocument::Compact)
                         .toStdString(),
                     version, keepAlive);
    // Replaces the 200 from jsonResponse(); the length computed there still holds, as the body
    // stays the same.
    answer.result(status);
    return answer;
}

Response mirelo::server::busyResponse(std::string_view message, std::chrono::seconds retryAfter, unsigned version)
{
    Response answer = errorResponse(http::status::service_unavailable, message, version, false);
    // Never below one second: a wait of 0 is sent as 1.
    answer.set(http::field::retry_after, std::to_string(std::max<std::chrono::seconds::rep>(1, retryAfter.count())));
    return answer;
}
