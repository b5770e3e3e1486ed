// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_CONNECTIONLIMITS_H
#define MIRELO_SERVER_CONNECTIONLIMITS_H

#include "limitedconnection.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

namespace mirelo::server {

/*! The bounds that all connections of a listener share: how many may be open, and how
 *  many bytes they may hold together for requests they have not yet received whole.
 *
 *  At the cap, a new connection takes the place of the one that has sent the least of its
 *  request for the longest: the one whose request began the earliest, where one that has
 *  sent its whole header counts as if it had begun a header deadline later, and one that
 *  was refused and is closing as if it had begun a header deadline earlier. A client
 *  that sends a complete request at once is thus never the one closed, and slow clients
 *  cannot keep it out. Every connection is given a short grace time first; past the cap,
 *  new connections wait for it rather than evict one that has barely begun.
 */
class ConnectionLimits
{
public:
    ConnectionLimits(std::size_t maxConnections, std::size_t maxPendingBytes,
                     std::chrono::steady_clock::duration headerDeadline);

    //! The cap for a process allowed \a fileLimit descriptors, leaving room for the store's and the listener's.
    static std::size_t defaultConnectionCap(std::size_t fileLimit);
    //! The cap for this process, from its RLIMIT_NOFILE.
    static std::size_t defaultConnectionCap();

    void add(LimitedConnection &connection);
    //! Takes the connection out (once it is closed); repeating it does nothing.
    void remove(LimitedConnection &connection);

    //! Whether another connection fits without evicting one.
    bool hasRoom() const;

    struct Eviction
    {
        enum Outcome {
            Evicted,
            NotYet,
            NoneEvictable
        } outcome;
        //! With NotYet: when the slowest connection will have had its chance.
        std::chrono::steady_clock::time_point retryAt;
    };
    /*! Evicts the slowest connection, as the class describes, if it is at least the grace
     *  time old: a connection is given that long to send what it has, so that clients
     *  reconnecting at once cannot cut off a newcomer before its request is read.
     */
    Eviction evictSlowest();

    /*! Sets the bytes a connection holds from \a held to \a wanted; false, leaving \a held
     *  as it was, when that would exceed the budget.
     */
    bool hold(std::size_t &held, std::size_t wanted);

    std::size_t connections() const;
    std::size_t connectionLimit() const { return maxConnections; }
    std::size_t pendingBytes() const { return pending.load(std::memory_order_relaxed); }
    std::size_t pendingBytesLimit() const { return maxPendingBytes; }

private:
    const std::size_t maxConnections;
    const std::size_t maxPendingBytes;
    const std::chrono::steady_clock::duration headerDeadline;
    const std::chrono::steady_clock::duration grace;
    std::atomic<std::size_t> pending{0};
    mutable std::mutex mutex;
    std::vector<LimitedConnection *> open;
    std::size_t evicting = 0; //!< evicted but not yet closed
};

} // namespace mirelo::server

#endif
