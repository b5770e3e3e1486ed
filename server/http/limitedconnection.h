// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_LIMITEDCONNECTION_H
#define MIRELO_SERVER_LIMITEDCONNECTION_H

#include <atomic>
#include <chrono>
#include <cstddef>

namespace mirelo::server {

/*! A connection as the limits see it: how far its current request has come and since
 *  when, written by the connection's own thread and read by the one that evicts.
 */
class LimitedConnection
{
public:
    using Clock = std::chrono::steady_clock;
    enum class Stage {
        Header,
        Body,
        Answering,
        Closing //!< answered with a refusal, dropping what the client still sends
    };

    //! Asks the connection to close; called from another thread, and only once.
    virtual void evict() = 0;

    void enter(Stage next, Clock::time_point at)
    {
        since.store(at.time_since_epoch().count(), std::memory_order_relaxed);
        stage.store(next, std::memory_order_relaxed);
    }
    void enter(Stage next) { stage.store(next, std::memory_order_relaxed); }
    Stage currentStage() const { return stage.load(std::memory_order_relaxed); }

protected:
    ~LimitedConnection() = default;

private:
    friend class ConnectionLimits;
    std::atomic<Stage> stage{Stage::Header};
    std::atomic<Clock::rep> since{0};
    std::size_t slot = 0; //!< where the limits keep it, under their mutex
    bool evicted = false; //!< under the limits' mutex
};

} // namespace mirelo::server

#endif
