// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "routes.h"

#include "dashboard/dashboard.h"
#include "offercache.h"
#include "productid.h"
#include "reportcheck.h"
#include "reportwriter.h"
#include "serveroptions.h"
#include "stats.h"
#include "store/store.h"
#include "storethread.h"
#include "token.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <algorithm>
#include <chrono>

using namespace mirelo::server;
namespace http = boost::beast::http;

namespace {

constexpr std::string_view submitPath = "/receiver/submit/";
constexpr std::string_view productsPath = "/api/products";
// What a client refused for a full queue or a stalled store is asked to wait before it sends again.
constexpr std::string_view retryAfterSeconds = "10";

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string decoded(std::string_view text)
{
    return QUrl::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size()))).toStdString();
}

// The value of \a name in a query such as "source=platform&x=1", decoded; empty when absent.
std::string queryValue(std::string_view query, std::string_view name)
{
    while (!query.empty()) {
        const auto end = query.find('&');
        std::string_view pair = query.substr(0, end);
        const auto equals = pair.find('=');
        if (pair.substr(0, equals) == name && equals != std::string_view::npos) {
            std::string value(pair.substr(equals + 1));
            std::replace(value.begin(), value.end(), '+', ' ');
            return decoded(value);
        }
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return {};
}

Response response(http::status status, const Request &request)
{
    Response answer(status, request.version());
    answer.keep_alive(request.keep_alive());
    answer.set("X-Content-Type-Options", "nosniff");
    return answer;
}

Response jsonResponse(const Request &request, std::string body)
{
    Response answer = response(http::status::ok, request);
    answer.set(http::field::content_type, "application/json");
    answer.set(http::field::cache_control, "no-store");
    answer.body() = std::move(body);
    answer.prepare_payload();
    return answer;
}

std::int64_t currentTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Where the probe is sent on to: the redirect address, its path extended as the library extends it.
std::string redirectTarget(const std::string &base, const std::string &product)
{
    QUrl url(QString::fromStdString(base));
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QLatin1String("receiver/submit/") + QString::fromStdString(product), QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

Response mirelo::server::errorResponse(http::status status, std::string_view message, unsigned version, bool keepAlive)
{
    Response answer(status, version);
    answer.keep_alive(keepAlive);
    answer.set(http::field::content_type, "application/json");
    answer.set(http::field::cache_control, "no-store");
    answer.body() = QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                               QString::fromUtf8(message.data(), qsizetype(message.size()))}})
                        .toJson(QJsonDocument::Compact)
                        .toStdString();
    answer.prepare_payload();
    return answer;
}

Routes::Routes(const ServerOptions &options, OfferCache &offers, ReportWriter &writer, StoreThread &queries)
    : options(options)
    , offers(offers)
    , writer(writer)
    , queries(queries)
{}

void Routes::handle(Request &&request, Respond respond)
{
    const std::string_view target = request.target();
    const auto questionMark = target.find('?');
    const std::string_view path = target.substr(0, questionMark);
    const std::string_view query =
        questionMark == std::string_view::npos ? std::string_view() : target.substr(questionMark + 1);
    const auto fail = [&](http::status status, std::string_view message) {
        respond(errorResponse(status, message, request.version(), request.keep_alive()));
    };

    // Any path ending in receiver/submit/<product>, so the server may sit under a proxy's prefix.
    const auto submit = path.find(submitPath);
    if (submit != std::string_view::npos) {
        const std::string product = decoded(path.substr(submit + submitPath.size()));
        if (!isValidProductId(product))
            return fail(http::status::not_found, "no such product");
        if (request.method() == http::verb::get)
            return probe(request, path, product, respond);
        if (request.method() == http::verb::post)
            return report(std::move(request), product, respond);
        return fail(http::status::method_not_allowed, "use GET to probe and POST to submit a report");
    }
    if (request.method() != http::verb::get)
        return fail(http::status::method_not_allowed, "only GET is served here");
    if (path == "/health")
        return respond(response(http::status::no_content, request));
    if (path == "/dashboard") {
        Response answer = response(http::status::moved_permanently, request);
        answer.set(http::field::location, "/dashboard/");
        return respond(std::move(answer));
    }
    if (startsWith(path, "/dashboard/"))
        return dashboard(request, path.substr(std::string_view("/dashboard/").size()), respond);
    if (path == productsPath || startsWith(path, std::string(productsPath) + "/"))
        return data(request, path.substr(productsPath.size()), query, respond);
    fail(http::status::not_found, "no such route");
}

void Routes::probe(const Request &request, std::string_view path, const std::string &product, Respond &respond)
{
    if (!options.acceptAnyProduct && !offers.current()->hasProduct(product))
        return respond(
            errorResponse(http::status::not_found, "unknown product", request.version(), request.keep_alive()));
    if (!options.probeRedirect.empty()) {
        const std::string location = redirectTarget(options.probeRedirect, product);
        // A server redirecting to itself answers at the redirect address.
        if (QUrl(QString::fromStdString(location)).path(QUrl::FullyDecoded).toStdString() != decoded(path)) {
            Response answer = response(http::status::temporary_redirect, request);
            answer.set(http::field::location, location);
            return respond(std::move(answer));
        }
    }
    respond(response(http::status::ok, request));
}

void Routes::report(Request &&request, const std::string &product, Respond &respond)
{
    const unsigned version = request.version();
    const bool keepAlive = request.keep_alive();
    if (!options.acceptAnyProduct && !offers.current()->hasProduct(product))
        return respond(errorResponse(http::status::not_found, "unknown product", version, keepAlive));
    CheckedReport checked = checkReport(request.body());
    if (!checked.error.empty())
        return respond(errorResponse(http::status::bad_request, checked.error, version, keepAlive));

    Report received{product, currentTime(), std::move(checked.json)};
    writer.submit(std::move(received), [this, product, version, keepAlive, respond = std::move(respond)](bool stored) {
        if (!stored) {
            Response answer =
                errorResponse(http::status::service_unavailable,
                              "the report could not be stored now: send it again later", version, keepAlive);
            answer.set(http::field::retry_after, retryAfterSeconds);
            return respond(std::move(answer));
        }
        Response answer(http::status::ok, version);
        answer.keep_alive(keepAlive);
        answer.set(http::field::content_type, "application/json");
        answer.body() = offers.current()->answerFor(product);
        answer.prepare_payload();
        respond(std::move(answer));
    });
}

void Routes::dashboard(const Request &request, std::string_view path, Respond &respond)
{
    const std::optional<DashboardAsset> asset = dashboardAsset(path);
    if (!asset)
        return respond(errorResponse(http::status::not_found, "no such file", request.version(), request.keep_alive()));
    Response answer = response(http::status::ok, request);
    answer.set(http::field::content_type, asset->contentType);
    answer.body().assign(asset->body.data(), asset->body.size());
    answer.prepare_payload();
    respond(std::move(answer));
}

bool Routes::authorized(const Request &request, Respond &respond) const
{
    if (!options.token) {
        respond(errorResponse(http::status::forbidden,
                              "the data routes need a token: start the server with --token-file", request.version(),
                              request.keep_alive()));
        return false;
    }
    constexpr std::string_view scheme = "Bearer ";
    const std::string_view header = request[http::field::authorization];
    if (!startsWith(header, scheme) || !sameToken(header.substr(scheme.size()), *options.token)) {
        Response answer = errorResponse(http::status::unauthorized, "a valid token is needed", request.version(),
                                        request.keep_alive());
        answer.set(http::field::www_authenticate, "Bearer");
        respond(std::move(answer));
        return false;
    }
    return true;
}

void Routes::data(const Request &request, std::string_view path, std::string_view query, Respond &respond)
{
    if (!authorized(request, respond))
        return;
    const unsigned version = request.version();
    const bool keepAlive = request.keep_alive();
    const Request head = [&] {
        Request copy(request.method(), request.target(), version);
        copy.keep_alive(keepAlive);
        return copy;
    }();
    constexpr std::string_view stats = "/stats";
    const auto run = [&](std::function<std::string(Store &)> work) {
        queries.post([head, work = std::move(work), respond = std::move(respond)](Store &store) {
            try {
                std::string body = work(store);
                if (body.empty())
                    return respond(
                        errorResponse(http::status::not_found, "unknown product", head.version(), head.keep_alive()));
                respond(jsonResponse(head, std::move(body)));
            } catch (const StoreError &error) {
                respond(
                    errorResponse(http::status::service_unavailable, error.what(), head.version(), head.keep_alive()));
            }
        });
    };

    if (path.empty()) {
        return run([](Store &store) {
            QJsonArray ids;
            for (const std::string &id : store.products())
                ids.append(QString::fromStdString(id));
            return QJsonDocument(QJsonObject{{QStringLiteral("products"), ids}})
                .toJson(QJsonDocument::Compact)
                .toStdString();
        });
    }
    if (path.size() > stats.size() + 1 && path.substr(path.size() - stats.size()) == stats) {
        const std::string product = decoded(path.substr(1, path.size() - stats.size() - 1));
        if (product.find('/') == std::string::npos) {
            const std::string source = queryValue(query, "source");
            return run([product, source](Store &store) {
                return store.hasProduct(product) ? productStats(store, product, source) : std::string();
            });
        }
    }
    respond(errorResponse(http::status::not_found, "no such route", version, keepAlive));
}
