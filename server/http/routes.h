// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ROUTES_H
#define MIRELO_SERVER_ROUTES_H

#include "responses.h"

#include <boost/asio/io_context.hpp>

#include <functional>
#include <string>

namespace mirelo::server {

class AccessToken;
class OfferCache;
class ReportWriter;
class StoreThread;
struct ServerOptions;

//! Takes the answer to a request; may be called on any thread, exactly once.
struct Respond
{
    //! The I/O thread of the request's connection, which writes the answer.
    boost::asio::io_context::executor_type thread;
    std::function<void(Response)> send;

    void operator()(Response response) const { send(std::move(response)); }
};
//! Writes the metrics page, from any I/O thread.
using MetricsPage = std::function<std::string()>;
//! Whether the store takes reports now, from any I/O thread.
using ReadyCheck = std::function<bool()>;

/*! What the server answers: the probe and the report of the submission exchange, the
 *  dashboard's page and assets, its data routes and the metrics behind the token, the
 *  health check (the process answers) and the readiness check (the store takes reports).
 *  HEAD is answered as GET is. On the operator's own address (the metrics listener) only
 *  the metrics and the two checks are served, without the token.
 */
class Routes
{
public:
    enum class Audience {
        Public,
        Operator
    };

    Routes(const ServerOptions &options, const AccessToken &token, OfferCache &offers, ReportWriter &writer,
           StoreThread &queries, MetricsPage metricsPage, ReadyCheck ready, Audience audience = Audience::Public);

    void handle(Request &&request, Respond respond);

private:
    //! For a product the offer cache does not know: looks it up in the store, then answers.
    void handleOnceLookedUp(Request &&request, const std::string &product, Respond respond);
    void probe(const Request &request, std::string_view path, const std::string &product, Respond &respond);
    void report(Request &&request, const std::string &product, Respond &respond);
    void dashboard(const Request &request, std::string_view path, Respond &respond);
    void data(const Request &request, std::string_view path, std::string_view query, Respond &respond);
    void metrics(const Request &request, Respond &respond);
    bool authorized(const Request &request, Respond &respond) const;

    const ServerOptions &options;
    const AccessToken &token;
    OfferCache &offers;
    ReportWriter &writer;
    StoreThread &queries;
    const MetricsPage metricsPage;
    const ReadyCheck ready;
    const Audience audience;
};

} // namespace mirelo::server

#endif
