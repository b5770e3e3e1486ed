// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "server.h"

#include "http/listener.h"
#include "http/routes.h"
#include "log.h"
#include "reportwriter.h"
#include "store/store.h"
#include "storethread.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/signal_set.hpp>

#include <algorithm>
#include <csignal>

using namespace mirelo::server;
namespace asio = boost::asio;

namespace {

constexpr std::chrono::hours purgeCheckInterval(1);
constexpr std::chrono::hours purgeInterval(24);
constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;

int ioThreadCount(int requested)
{
    if (requested > 0)
        return requested;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

std::int64_t currentTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

Server::Server(ServerOptions serverOptions)
    : options(std::move(serverOptions))
{
    // Each thread talks to the database through a connection of its own.
    std::unique_ptr<Store> offerStore = Store::open(options.databaseUrl);
    databaseEngine = offerStore->engine();
    offers.refresh(*offerStore);
    writer = std::make_unique<ReportWriter>(
        Store::open(options.databaseUrl), options.acceptAnyProduct,
        ReportWriter::Limits{options.writerQueueReports, options.writerQueueBytes, options.commitDeadline});
    offerRefresher = std::make_unique<StoreThread>(std::move(offerStore), options.offersPollInterval,
                                                   [this](Store &store) { offers.refresh(store); });
    queries = std::make_unique<StoreThread>(Store::open(options.databaseUrl), purgeCheckInterval,
                                            [this](Store &store) { purgeIfDue(store); });
    queries->post([this](Store &store) {
        try {
            purgeIfDue(store);
        } catch (const StoreError &error) {
            logLine(std::string("cannot purge old reports: ") + error.what());
        }
    });
    routes = std::make_unique<Routes>(options, offers, *writer, *queries);
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(options.address), options.port);
    for (int i = 0; i < ioThreadCount(options.threads); ++i)
        contexts.push_back(std::make_unique<asio::io_context>(1));
    listener = std::make_shared<Listener>(contexts, endpoint, *routes, activity, options.readTimeout);
}

Server::~Server()
{
    stop();
    // The writer's last completions still read the offers through the routes.
    writer.reset();
    queries.reset();
    offerRefresher.reset();
}

unsigned short Server::port() const
{
    return listener->port();
}

void Server::start()
{
    listener->start();
    for (const auto &context : contexts) {
        // Idle contexts keep running until stop().
        threads.emplace_back([this, context = context.get()] {
            const auto work = asio::make_work_guard(*context);
            context->run();
        });
    }
}

void Server::stop()
{
    for (const auto &context : contexts)
        context->stop();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
}

void Server::runUntilSignalled()
{
    asio::signal_set signals(*contexts.front(), SIGINT, SIGTERM);
    signals.async_wait([this](const boost::system::error_code &, int) {
        activity.closing = true;
        listener->stop();
        stopWhenAnswered(std::make_shared<asio::steady_timer>(*contexts.front()),
                         std::chrono::steady_clock::now() + std::chrono::seconds(10));
    });
    start();
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
}

void Server::stopWhenAnswered(std::shared_ptr<asio::steady_timer> timer, std::chrono::steady_clock::time_point deadline)
{
    if (activity.answering == 0 || std::chrono::steady_clock::now() >= deadline) {
        for (const auto &context : contexts)
            context->stop();
        return;
    }
    timer->expires_after(std::chrono::milliseconds(10));
    timer->async_wait(
        [this, timer, deadline](const boost::system::error_code &) { stopWhenAnswered(timer, deadline); });
}

void Server::purgeIfDue(Store &store)
{
    // The next month's partition is made ahead, so that the writer does not wait for it.
    store.prepareForReportsAt(currentTime() + 7 * dayMSecs);
    if (options.retentionDays <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (purged && now - lastPurge < purgeInterval)
        return;
    const std::int64_t removed = store.purgeReportsBefore(currentTime() - options.retentionDays * dayMSecs);
    purged = true;
    lastPurge = now;
    logLine("purged " + std::to_string(removed) + " reports older than " + std::to_string(options.retentionDays)
            + " days");
}
