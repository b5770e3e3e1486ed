// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "server.h"

#include "common/helpers.h"
#include "http/listener.h"
#include "http/routes.h"
#include "ingest/reportwriter.h"
#include "offers/offerrefresher.h"
#include "ops/log.h"
#include "store/store.h"
#include "store/storethread.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <csignal>

using namespace mirelo::server;
namespace asio = boost::asio;

namespace {

// Wires the server together and takes it down again. The constructor opens the store connections,
// hands them to the threads that work on them (writer, offer refresher, queries) and binds the
// listeners; start() then runs one thread per context. The listeners get the routes, which reach
// the writer, the offers and the queries thread. On a signal the listeners stop, the answers still
// owed are polled for, and the contexts stop; the destructor then ends the worker threads in an
// order that keeps what they use alive.
constexpr std::chrono::hours purgeCheckInterval(1);
constexpr std::chrono::hours purgeInterval(24);
constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;

int ioThreadCount(int requested)
{
    if (requested > 0)
        return requested;
    // hardware_concurrency() may answer 0 for an unknown count, which the clamp turns into 1; 16
    // processors give 4.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// A handful for the operator's scraper and a look by hand.
constexpr std::size_t operatorConnections = 16;
constexpr std::size_t operatorPendingBytes = 1024 * 1024;

std::size_t connectionCap(const ServerOptions &options)
{
    return options.maxConnections > 0 ? options.maxConnections : ConnectionLimits::defaultConnectionCap();
}

} // namespace

Server::Server(ServerOptions serverOptions)
    : options(std::move(serverOptions))
    , accessToken(options.token)
    , retentionDays(options.retentionDays)
    , limits(connectionCap(options), options.maxPendingBytes, options.headerTimeout)
    , operatorLimits(operatorConnections, operatorPendingBytes, options.headerTimeout)
{
    // Each thread talks to the database through a connection of its own.
    std::unique_ptr<Store> offerStore = Store::open(options.databaseUrl);
    databaseEngine = offerStore->engineName();
    offers.refresh(*offerStore);
    writer = std::make_unique<ReportWriter>(
        Store::open(options.databaseUrl), options.acceptAnyProduct,
        ReportWriter::Limits{options.writerQueueReports, options.writerQueueBytes, options.commitDeadline},
        [this](std::size_t reports, std::chrono::nanoseconds took, bool stored) {
            metrics.countCommit(reports, took, stored);
        },
        [this](ReportWriter::Refusal reason, std::size_t reports) {
            metrics.countRefusal(reason == ReportWriter::Refusal::QueueFull ? Refusal::WriterQueueFull
                                                                            : Refusal::CommitDeadline,
                                 reports);
        });
    offerRefresher = std::make_unique<OfferRefresher>(offers, std::move(offerStore), options.offersPollInterval);
    queries = std::make_unique<StoreThread>(Store::open(options.databaseUrl), purgeCheckInterval,
                                            [this](Store &store) { purgeIfDue(store); });
    postPurge(false);
    const auto page = [this] { return metricsPage(); };
    const auto isReady = [this] { return ready(); };
    routes = std::make_unique<Routes>(options, accessToken, offers, *writer, *queries, page, isReady);
    for (int i = 0; i < ioThreadCount(options.threads); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options.address), options.port);
    listener = std::make_shared<Listener>(
        contexts, endpoint,
        SessionContext{*routes, activity, limits, metrics, options.headerTimeout, options.readTimeout});
    if (!options.metricsAddress.empty()) {
        operatorRoutes = std::make_unique<Routes>(options, accessToken, offers, *writer, *queries, page, isReady,
                                                  Routes::Audience::Operator);
        const asio::ip::tcp::endpoint metricsEndpoint(asio::ip::make_address(options.metricsAddress),
                                                      options.metricsPort);
        metricsListener = std::make_shared<Listener>(contexts, metricsEndpoint,
                                                     SessionContext{*operatorRoutes, activity, operatorLimits, metrics,
                                                                    options.headerTimeout, options.readTimeout});
    }
}

Server::~Server()
{
    stop();
    // The writer's last completions still read the offers through the routes, and queue
    // their answers on the stopped contexts.
    writer.reset();
    queries.reset();
    offerRefresher.reset();
    // The connections left waiting go with their contexts, and leave the limits as they go.
    listener.reset();
    metricsListener.reset();
    contexts.clear();
}

unsigned short Server::port() const
{
    return listener->port();
}

unsigned short Server::metricsPort() const
{
    return metricsListener ? metricsListener->port() : 0;
}

// Samples each gauge by a call of its own, so the figures may be moments apart. The connection
// gauges cover the public limits only, not the operator's.
std::string Server::metricsPage() const
{
    Metrics::Gauges gauges;
    gauges.connections = limits.connections();
    gauges.connectionLimit = limits.connectionLimit();
    gauges.pendingBytes = limits.pendingBytes();
    gauges.pendingBytesLimit = limits.pendingBytesLimit();
    gauges.writerQueueReports = writer->waitingReports();
    gauges.writerQueueBytes = writer->waitingBytes();
    gauges.reportsStored = writer->storedReports();
    return metrics.page(gauges);
}

void Server::start()
{
    listener->start();
    if (metricsListener)
        metricsListener->start();
    for (const auto &context : contexts) {
        // Idle contexts keep running until stop().
        threads.emplace_back([context = context.get()] {
            const auto work = asio::make_work_guard(*context);
            context->run();
        });
    }
}

// Must not run on an I/O thread, which would then join itself. Emptying threads lets a second
// call, such as the destructor's, join nothing.
void Server::stop()
{
    for (const auto &context : contexts)
        context->stop();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
}

bool Server::ready() const
{
    // The offers are checked every poll interval; a few missed in a row mean the database is away or hangs.
    const auto patience =
        std::max<std::chrono::steady_clock::duration>(3 * options.offersPollInterval, std::chrono::seconds(3));
    return offerRefresher->refreshedWithin(patience) && !writer->refusedWithin(options.commitDeadline);
}

void Server::setRetentionDays(int days)
{
    if (retentionDays.exchange(days) != days)
        postPurge(true);
}

void Server::postPurge(bool evenIfDoneToday)
{
    queries->post([this, evenIfDoneToday](Store &store) {
        if (evenIfDoneToday)
            purged = false;
        try {
            purgeIfDue(store);
        } catch (const StoreError &error) {
            log(LogLevel::Error, std::string("cannot purge old reports: ") + error.what());
        }
    });
}

void Server::runUntilSignalled(std::function<void()> reload)
{
    // A reload is asked for with SIGHUP, as systemd's ExecReload sends it; each is awaited anew.
    asio::signal_set hangUps(*contexts.front(), SIGHUP);
    std::function<void()> awaitHangUp = [&] {
        hangUps.async_wait([&](const boost::system::error_code &error, int) {
            if (error)
                return;
            if (reload)
                reload();
            awaitHangUp();
        });
    };
    awaitHangUp();
    asio::signal_set signals(*contexts.front(), SIGINT, SIGTERM);
    signals.async_wait([this](const boost::system::error_code &, int) {
        activity.closing = true;
        listener->stop();
        if (metricsListener)
            metricsListener->stop();
        stopWhenAnswered(std::make_shared<asio::steady_timer>(*contexts.front()),
                         std::chrono::steady_clock::now() + std::chrono::seconds(10));
    });
    start();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
}

// Polls on the first context every 10 ms until no request is being answered or the deadline has
// passed. With the last answer done 23 ms after the signal, the checks at about 0, 10 and 20 ms
// wait on and the one at about 30 ms stops the contexts.
void Server::stopWhenAnswered(std::shared_ptr<asio::steady_timer> timer, std::chrono::steady_clock::time_point deadline)
{
    const bool late = std::chrono::steady_clock::now() >= deadline;
    if (activity.answering == 0 || late) {
        // A request read meanwhile on another thread would have its report stored after
        // the stop, and never answered: from now on reports are refused, and one submitted
        // before is still waited for.
        writer->refuseNew();
        // Read again, because a request may have begun between the first look and refuseNew(); its
        // answer is then waited for by further polls, until the deadline.
        if (activity.answering == 0 || late) {
            for (const auto &context : contexts)
                context->stop();
            return;
        }
    }
    timer->expires_after(std::chrono::milliseconds(10));
    timer->async_wait(
        [this, timer, deadline](const boost::system::error_code &) { stopWhenAnswered(timer, deadline); });
}

void Server::purgeIfDue(Store &store)
{
    // The place of next week's reports is made ahead (on PostgreSQL the partition of their
    // month), so that the writer does not wait for it.
    store.prepareForReportsAt(currentTime() + 7 * dayMSecs);
    const int days = retentionDays;
    if (days <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (purged && now - lastPurge < purgeInterval)
        return;
    const std::int64_t removed = store.purgeReportsBefore(currentTime() - days * dayMSecs);
    purged = true;
    lastPurge = now;
    log(LogLevel::Notice,
        "purged " + std::to_string(removed) + " reports older than " + std::to_string(days) + " days");
}
