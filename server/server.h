// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The feedback server, laid out along a report's way: http/ reads the request, ingest/ checks
// the report and its writer commits it to store/, and http/ answers with what offers/ holds;
// ops/ logs and counts, common/ holds what several share, cli/ is the command line and
// dashboard/ the operator's page.

#ifndef MIRELO_SERVER_SERVER_H
#define MIRELO_SERVER_SERVER_H

#include "common/serveroptions.h"
#include "http/activity.h"
#include "http/connectionlimits.h"
#include "http/token.h"
#include "offers/offercache.h"
#include "ops/metrics.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace mirelo::server {

class Listener;
class OfferRefresher;
class ReportWriter;
class Routes;
class StoreThread;

/*! The feedback server: opens its store connections (migrating the schema), listens, and
 *  answers on a pool of I/O threads; one writer thread stores the reports, one thread
 *  keeps the survey offers current, one answers the dashboard's queries and purges old
 *  reports.
 */
class Server
{
public:
    //! Opens the store and binds the address. Throws StoreError or boost::system::system_error.
    explicit Server(ServerOptions options);
    ~Server();

    unsigned short port() const;
    //! The port of the metrics address, 0 when there is none.
    unsigned short metricsPort() const;
    //! The name of the store's engine, as the log shows it.
    const std::string &engineName() const { return databaseEngine; }
    //! Starts the I/O threads and returns.
    void start();
    //! Stops answering and joins the I/O threads; reports being stored are still committed.
    void stop();
    /*! Starts, and returns after SIGINT or SIGTERM, once the requests read by then are
     *  answered (for ten seconds at most). On SIGHUP it calls \a reload, on an I/O thread.
     */
    void runUntilSignalled(std::function<void()> reload = {});

    //! Replaces the token of the data routes and the metrics; answers whether it changed. From any thread.
    bool replaceToken(std::optional<std::string> token) { return accessToken.replace(std::move(token)); }
    //! Keeps reports for \a days from now on (0 for ever), and purges at once what that leaves out.
    void setRetentionDays(int days);
    /*! Whether the store takes reports: the database answered the server's periodic check
     *  lately, and no report was refused for the writer's bounds or a failed commit within
     *  the commit deadline. From any thread.
     */
    bool ready() const;

private:
    void purgeIfDue(Store &store);
    //! Has the store thread purge what the retention leaves out, at once when \a evenIfDoneToday.
    void postPurge(bool evenIfDoneToday);
    void stopWhenAnswered(std::shared_ptr<boost::asio::steady_timer> timer,
                          std::chrono::steady_clock::time_point deadline);

    std::string metricsPage() const;

    const ServerOptions options;
    AccessToken accessToken;
    std::atomic<int> retentionDays;
    std::string databaseEngine;
    Metrics metrics;
    ConnectionLimits limits;
    //! The metrics address's own, so that clients filling the public cap do not blind the operator.
    ConnectionLimits operatorLimits;
    // One context per I/O thread; the first one also accepts and watches for signals.
    std::vector<std::unique_ptr<boost::asio::io_context>> contexts;
    OfferCache offers;
    std::unique_ptr<ReportWriter> writer;
    std::unique_ptr<OfferRefresher> offerRefresher;
    std::unique_ptr<StoreThread> queries;
    std::unique_ptr<Routes> routes;
    std::unique_ptr<Routes> operatorRoutes;
    ConnectionActivity activity;
    std::shared_ptr<Listener> listener;
    std::shared_ptr<Listener> metricsListener;
    std::vector<std::thread> threads;
    std::chrono::steady_clock::time_point lastPurge;
    bool purged = false;
};

} // namespace mirelo::server

#endif
