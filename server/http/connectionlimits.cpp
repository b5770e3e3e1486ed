// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "connectionlimits.h"

#include <algorithm>

#include <sys/resource.h>

using namespace mirelo::server;

namespace {
// Descriptors kept back for the store's files and connections, the listeners, the I/O
// threads' own and the connections being closed to make room.
constexpr std::size_t reservedDescriptors = 64;
// Long enough for a loaded server to read a request that came with its connection, short
// enough that a newcomer waiting behind slow clients is soon let in.
constexpr std::chrono::milliseconds longestGrace(250);
} // namespace

ConnectionLimits::ConnectionLimits(std::size_t maxConnections, std::size_t maxPendingBytes,
                                   std::chrono::steady_clock::duration headerDeadline)
    : maxConnections(maxConnections)
    , maxPendingBytes(maxPendingBytes)
    , headerDeadline(headerDeadline)
    , grace(std::min<std::chrono::steady_clock::duration>(headerDeadline / 20, longestGrace))
{}

std::size_t ConnectionLimits::defaultConnectionCap(std::size_t fileLimit)
{
    const std::size_t usable = fileLimit > 2 * reservedDescriptors ? fileLimit - reservedDescriptors : fileLimit / 2;
    // A quarter more stays free for the connections that are refused or evicted.
    return std::max<std::size_t>(1, usable * 3 / 4);
}

std::size_t ConnectionLimits::defaultConnectionCap()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return defaultConnectionCap(1024);
    return defaultConnectionCap(std::size_t(limit.rlim_cur));
}

void ConnectionLimits::add(LimitedConnection &connection)
{
    const std::lock_guard lock(mutex);
    connection.slot = open.size();
    open.push_back(&connection);
}

void ConnectionLimits::remove(LimitedConnection &connection)
{
    const std::lock_guard lock(mutex);
    if (connection.slot >= open.size() || open[connection.slot] != &connection)
        return;
    open[connection.slot] = open.back();
    open[connection.slot]->slot = connection.slot;
    open.pop_back();
    connection.slot = open.size() + 1;
    if (connection.evicted)
        --evicting;
}

bool ConnectionLimits::hasRoom() const
{
    const std::lock_guard lock(mutex);
    return open.size() - evicting < maxConnections;
}

ConnectionLimits::Eviction ConnectionLimits::evictSlowest()
{
    using Clock = LimitedConnection::Clock;
    const std::lock_guard lock(mutex);
    LimitedConnection *slowest = nullptr;
    Clock::rep slowestRank = 0;
    Clock::rep slowestSince = 0;
    for (LimitedConnection *connection : open) {
        const auto stage = connection->stage.load(std::memory_order_relaxed);
        if (connection->evicted || stage == LimitedConnection::Stage::Answering)
            continue;
        const auto since = connection->since.load(std::memory_order_relaxed);
        auto rank = since;
        if (stage == LimitedConnection::Stage::Body)
            rank += headerDeadline.count();
        else if (stage == LimitedConnection::Stage::Closing)
            rank -= headerDeadline.count();
        if (!slowest || rank < slowestRank) {
            slowest = connection;
            slowestRank = rank;
            slowestSince = since;
        }
    }
    if (!slowest)
        return {Eviction::NoneEvictable, {}};
    const Clock::time_point chanceTaken = Clock::time_point(Clock::duration(slowestSince)) + grace;
    if (chanceTaken > Clock::now())
        return {Eviction::NotYet, chanceTaken};
    slowest->evicted = true;
    ++evicting;
    // Under the lock, so that the connection cannot be destroyed meanwhile.
    slowest->evict();
    return {Eviction::Evicted, {}};
}

bool ConnectionLimits::hold(std::size_t &held, std::size_t wanted)
{
    // Most reads of a connection need no more than it holds: no shared write then.
    if (wanted == held)
        return true;
    if (wanted < held) {
        pending.fetch_sub(held - wanted, std::memory_order_relaxed);
        held = wanted;
        return true;
    }
    const std::size_t more = wanted - held;
    if (pending.fetch_add(more, std::memory_order_relaxed) + more > maxPendingBytes) {
        pending.fetch_sub(more, std::memory_order_relaxed);
        return false;
    }
    held = wanted;
    return true;
}

std::size_t ConnectionLimits::connections() const
{
    const std::lock_guard lock(mutex);
    return open.size();
}
