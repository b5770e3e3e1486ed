// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ROUTES_H
#define MIRELO_SERVER_ROUTES_H

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>

namespace mirelo::server {

class OfferCache;
class ReportWriter;
class StoreThread;
struct ServerOptions;

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;
//! Takes the answer to a request; may be called on any thread, exactly once.
using Respond = std::function<void(Response)>;

//! An answer {"error": message} with \a status, for \a request's HTTP version and keep-alive.
Response errorResponse(boost::beast::http::status status, std::string_view message, unsigned version, bool keepAlive);

/*! What the server answers: the probe and the report of the submission exchange, the
 *  dashboard's page and assets, and its data routes behind the token.
 */
class Routes
{
public:
    Routes(const ServerOptions &options, OfferCache &offers, ReportWriter &writer, StoreThread &queries);

    void handle(Request &&request, Respond respond);

private:
    //! For a product the offer cache does not know: looks it up in the store, then answers.
    void handleOnceLookedUp(Request &&request, const std::string &product, Respond respond);
    void probe(const Request &request, std::string_view path, const std::string &product, Respond &respond);
    void report(Request &&request, const std::string &product, Respond &respond);
    void dashboard(const Request &request, std::string_view path, Respond &respond);
    void data(const Request &request, std::string_view path, std::string_view query, Respond &respond);
    bool authorized(const Request &request, Respond &respond) const;

    const ServerOptions &options;
    OfferCache &offers;
    ReportWriter &writer;
    StoreThread &queries;
};

} // namespace mirelo::server

#endif
