// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "routes.h"

#include "common/helpers.h"
#include "common/productid.h"
#include "common/serveroptions.h"
#include "dashboard/dashboard.h"
#include "dashboard/stats.h"
#include "ingest/reportcheck.h"
#include "ingest/reportwriter.h"
#include "offers/offercache.h"
#include "route.h"
#include "store/store.h"
#include "store/storethread.h"
#include "token.h"

#include "submissionurl.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <algorithm>

using namespace mirelo::server;
namespace http = boost::beast::http;

namespace {

constexpr std::string_view submitPath = "/receiver/submit/";
// Without a trailing slash, unlike the constant in route.cpp, so that data() receives an empty
// rest for the list and "/app/stats" for a product.
constexpr std::string_view productsPath = "/api/products";
// What a client refused for a full queue or a stalled store is asked to wait before it sends again.
constexpr std::chrono::seconds storeRetryAfter{10};

// The length is passed along because a view need not end in a null byte. A '+' is left as it is;
// queryValue() deals with it.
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
        // The name is compared as sent, without decoding, and the first match wins. A pair without
        // '=' is skipped.
        if (pair.substr(0, equals) == name && equals != std::string_view::npos) {
            std::string value(pair.substr(equals + 1));
            // Has to come before the decoding, or an encoded plus would turn into a space as well:
            // "a+b%2Bc" becomes "a b%2Bc" and then "a b+c".
            std::replace(value.begin(), value.end(), '+', ' ');
            return decoded(value);
        }
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return {};
}

// Reads the version and keep-alive from the request, so call it before the request is moved on.
Response response(http::status status, const Request &request)
{
    return emptyResponse(status, request.version(), request.keep_alive());
}

// Where the probe is sent on to: the submission address under the redirect base.
std::string redirectTarget(const std::string &base, const std::string &product)
{
    return Vantora::submissionUrl(QUrl(QString::fromStdString(base)), QString::fromStdString(product))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

} // namespace

// Apart from the two callbacks and the audience, the members are references, and the callbacks
// given to the offer cache and the writer capture this. The objects passed in, and the Routes
// itself, must therefore outlive the requests under way.
Routes::Routes(const ServerOptions &options, const AccessToken &token, OfferCache &offers, ReportWriter &writer,
               StoreThread &queries, MetricsPage metricsPage, ReadyCheck ready, Audience audience)
    : options(options)
    , token(token)
    , offers(offers)
    , writer(writer)
    , queries(queries)
    , metricsPage(std::move(metricsPage))
    , ready(std::move(ready))
    , audience(audience)
{}

// Sorts a request by route and sees to it that respond is called once, here or later from a
// callback. A submission for a product missing from the cache passes through twice: the first pass
// ends in handleOnceLookedUp(), which calls back in here.
void Routes::handle(Request &&request, Respond respond)
{
    // This view and the ones cut from it point into the request, so they must not be used once the
    // request has been moved on.
    const std::string_view target = request.target();
    const auto questionMark = target.find('?');
    const std::string_view path = target.substr(0, questionMark);
    const std::string_view query =
        questionMark == std::string_view::npos ? std::string_view() : target.substr(questionMark + 1);
    // Captures by reference, so it serves only while request and respond are still here, and only
    // before this function returns.
    const auto fail = [&](http::status status, std::string_view message) {
        respond(errorResponse(status, message, request.version(), request.keep_alive()));
    };

    const Route route = routeOf(path);
    // HEAD takes the same way as GET; the session leaves the body out when it writes.
    const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
    if (audience == Audience::Operator && route != Route::Metrics && route != Route::Health && route != Route::Ready)
        return fail(http::status::not_found, "only /metrics, /health and /ready are served here");

    if (route == Route::Submit) {
        // The same search as in routeOf(), so it cannot fail here. In "/proxy/receiver/submit/app"
        // it finds 6, and 17 characters further on the product "app" begins.
        const auto submit = path.find(submitPath);
        const std::string product = decoded(path.substr(submit + submitPath.size()));
        // Checked after decoding and ahead of the cache, so an id that fails goes no further than
        // this.
        if (!isValidProductId(product))
            return fail(http::status::not_found, "no such product");
        // Other methods get their 405 below without costing a lookup in the store.
        const bool exchange = get || request.method() == http::verb::post;
        if (exchange && !options.acceptAnyProduct && !offers.current()->hasProduct(product))
            return handleOnceLookedUp(std::move(request), product, std::move(respond));
        if (get)
            return probe(request, path, product, respond);
        if (request.method() == http::verb::post)
            return report(std::move(request), product, respond);
        return fail(http::status::method_not_allowed, "use GET to probe and POST to submit a report");
    }
    if (!get)
        return fail(http::status::method_not_allowed, "only GET is served here");
    switch (route) {
    case Route::Health:
        return respond(response(http::status::no_content, request));
    case Route::Ready:
        if (!ready())
            return fail(http::status::service_unavailable, "the store cannot take reports now");
        return respond(response(http::status::no_content, request));
    case Route::Metrics:
        return metrics(request, respond);
    case Route::Dashboard: {
        Response answer = response(http::status::moved_permanently, request);
        // The client comes back with the slash, which routeOf() takes for DashboardFile with an
        // empty name.
        answer.set(http::field::location, "/dashboard/");
        return respond(std::move(answer));
    }
    case Route::DashboardFile:
        return dashboard(request, path.substr(std::string_view("/dashboard/").size()), respond);
    case Route::Products:
    case Route::ProductStats:
        // For the list the path is exactly as long as the prefix; substr() at the end gives an
        // empty view and does not throw.
        return data(request, path.substr(productsPath.size()), query, respond);
    default:
        return fail(http::status::not_found, "no such route");
    }
}

// The store is asked through its thread, so the answer comes later and the connection's thread
// does not wait for it.
void Routes::handleOnceLookedUp(Request &&request, const std::string &product, Respond respond)
{
    // Request and respond must last until the callback runs, after handle() has returned. The
    // shared pointer also keeps the lambda copyable without copying the body.
    auto waiting = std::make_shared<std::pair<Request, Respond>>(std::move(request), std::move(respond));
    offers.lookUp(product, queries, [this, waiting](OfferCache::Lookup found) {
        auto &[request, respond] = *waiting;
        // Starts again from the top, where the cache now decides. Should it no longer hold the
        // product by then, another lookup follows.
        if (found == OfferCache::Lookup::Known)
            return handle(std::move(request), std::move(respond));
        if (found == OfferCache::Lookup::Unknown)
            return respond(
                errorResponse(http::status::not_found, "unknown product", request.version(), request.keep_alive()));
        // Neither known nor unknown: a 404 would tell the client something the store has not
        // confirmed, so it is asked to try again instead.
        respond(busyResponse("the product cannot be looked up now", std::chrono::seconds(1), request.version()));
    });
}

void Routes::probe(const Request &request, std::string_view path, const std::string &product, Respond &respond)
{
    if (!options.acceptAnyProduct && !offers.current()->hasProduct(product))
        return respond(
            errorResponse(http::status::not_found, "unknown product", request.version(), request.keep_alive()));
    if (!options.probeRedirect.empty()) {
        // Only the path of this address is compared with the request's, not its host. Both are
        // decoded first, so that "%2D" and "-" count as equal. When they match, the probe falls
        // through to the plain 200 below.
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

// Checks the report, hands it to the writer and answers only when the writer has said how it went,
// so a client that gets the offers knows its report was stored.
void Routes::report(Request &&request, const std::string &product, Respond &respond)
{
    // Copied now because the callback runs when the request is gone.
    const unsigned version = request.version();
    const bool keepAlive = request.keep_alive();
    if (!options.acceptAnyProduct && !offers.current()->hasProduct(product))
        return respond(errorResponse(http::status::not_found, "unknown product", version, keepAlive));
    CheckedReport checked = checkReport(request.body());
    if (!checked.error.empty())
        return respond(errorResponse(http::status::bad_request, checked.error, version, keepAlive));

    // Stamped on arrival, so time spent waiting for the writer does not shift it.
    Report received{product, currentTime(), std::move(checked.json)};
    // The writer calls back on the connection's thread, which makes the answer there.
    const auto thread = respond.thread;
    // The thread is passed from its own copy: respond is moved into the lambda within this same
    // call, and the order in which arguments are evaluated is not fixed.
    writer.submit(std::move(received), thread,
                  [this, product, version, keepAlive, respond = std::move(respond)](bool stored) {
                      if (!stored)
                          return respond(busyResponse("the report could not be stored now: send it again later",
                                                      storeRetryAfter, version));
                      // The offers are read now and not when the report came in, so the answer
                      // reflects what the cache holds after the storing.
                      respond(jsonResponse(offers.current()->answerFor(product), version, keepAlive));
                  });
}

// Served without a token, unlike the data behind the page. The path is used as sent, without
// decoding.
void Routes::dashboard(const Request &request, std::string_view path, Respond &respond)
{
    const std::optional<DashboardAsset> asset = dashboardAsset(path);
    if (!asset)
        return respond(errorResponse(http::status::not_found, "no such file", request.version(), request.keep_alive()));
    Response answer = response(http::status::ok, request);
    answer.set(http::field::content_type, asset->contentType);
    // Copied by pointer and length, so an asset containing zero bytes arrives whole.
    answer.body().assign(asset->body.data(), asset->body.size());
    answer.prepare_payload();
    respond(std::move(answer));
}

void Routes::metrics(const Request &request, Respond &respond)
{
    // The operator's own address needs no token; on the public one the metrics are the
    // operator's too, unless they have an address of their own.
    if (audience == Audience::Public && !options.metricsAddress.empty())
        return respond(
            errorResponse(http::status::not_found, "no such route", request.version(), request.keep_alive()));
    // On false the answer has already been sent, and a second one would break the rule of exactly
    // one.
    if (audience == Audience::Public && !authorized(request, respond))
        return;
    Response answer = response(http::status::ok, request);
    answer.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
    answer.set(http::field::cache_control, "no-store");
    answer.body() = metricsPage();
    // Must follow the body, since it derives the Content-Length from it.
    answer.prepare_payload();
    respond(std::move(answer));
}

// When this returns false it has already answered, and the caller must simply return; when it
// returns true, respond is untouched.
bool Routes::authorized(const Request &request, Respond &respond) const
{
    // Holding the pointer keeps this token's string alive until the comparison is done.
    const std::shared_ptr<const std::string> expected = token.current();
    // With no token set up, nothing the client could send would be accepted, hence 403 here and
    // 401 below, where another token may help.
    if (!expected) {
        respond(errorResponse(http::status::forbidden,
                              "the data routes need a token: start the server with --token-file", request.version(),
                              request.keep_alive()));
        return false;
    }
    constexpr std::string_view scheme = "Bearer ";
    // A missing field reads as an empty view, which fails the prefix test and so ends in the 401.
    const std::string_view header = request[http::field::authorization];
    if (!startsWith(header, scheme) || !sameToken(header.substr(scheme.size()), *expected)) {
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
    // The work runs on the store's thread after this function has returned, when the request may
    // be gone. The copy carries what the answers need and leaves the other fields and the body
    // behind.
    const Request head = [&] {
        Request copy(request.method(), request.target(), version);
        copy.keep_alive(keepAlive);
        return copy;
    }();
    constexpr std::string_view stats = "/stats";
    // Moves respond into the posted work, so it can be called once per request and must be
    // returned from: the 404 at the end would otherwise use an emptied respond.
    const auto run = [&](std::function<std::string(Store &)> work) {
        queries.post([head, work = std::move(work), respond = std::move(respond)](Store &store) {
            try {
                std::string body = work(store);
                // An empty body stands for an unknown product. The list cannot be mistaken for
                // one: without products it is still {"products":[]}.
                if (body.empty())
                    return respond(
                        errorResponse(http::status::not_found, "unknown product", head.version(), head.keep_alive()));
                respond(jsonResponse(std::move(body), head.version(), head.keep_alive()));
            } catch (const StoreError &error) {
                // A failing store is answered from here too; without this the client would wait
                // for an answer that never comes.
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
        // Cuts the leading slash and the suffix: "/app/stats" has 10 characters, so 10 - 6 - 1 = 3
        // are taken from position 1, giving "app".
        const std::string product = decoded(path.substr(1, path.size() - stats.size() - 1));
        // Asked again after decoding, because "a%2Fb" got past routeOf() as one segment and only
        // now shows its slash.
        if (product.find('/') == std::string::npos) {
            const std::string source = queryValue(query, "source");
            // Both are strings of their own, captured by value, since path and query point into
            // the request.
            return run([product, source](Store &store) {
                return store.hasProduct(product) ? productStats(store, product, source) : std::string();
            });
        }
    }
    respond(errorResponse(http::status::not_found, "no such route", version, keepAlive));
}
