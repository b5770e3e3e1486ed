// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SERVEROPTIONS_H
#define MIRELO_SERVER_SERVEROPTIONS_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace mirelo::server {

struct ServerOptions
{
    std::string databaseUrl;
    std::string address = "127.0.0.1";
    unsigned short port = 8080; //!< 0 picks a free port
    bool acceptAnyProduct = false;
    //! The token of the dashboard's data routes; without one they are refused.
    std::optional<std::string> token;
    //! Reports older than this many days are deleted daily; 0 keeps them.
    int retentionDays = 0;
    //! When set, the probe is redirected to this server address (its path extended the client's way).
    std::string probeRedirect;
    //! I/O threads; 0 for one per processor, at most four.
    int threads = 0;
    //! A request must arrive whole within this time of its first byte (or of the connection's idle start).
    std::chrono::milliseconds readTimeout{10000};
    //! Its header section must arrive within this shorter time.
    std::chrono::milliseconds headerTimeout{5000};
    //! Open connections at most; 0 derives the cap from the process's descriptor limit.
    std::size_t maxConnections = 0;
    //! The bytes held for requests not yet read whole, for all connections together.
    std::size_t maxPendingBytes = 256 * 1024 * 1024;
    std::chrono::milliseconds offersPollInterval{1000};
    //! When set, GET /metrics is served at this address and port, without the token, and not on the public one.
    std::string metricsAddress;
    unsigned short metricsPort = 0;
    //! Reports waiting for their commit, at most, by count and by bytes; one more is answered 503.
    std::size_t writerQueueReports = 10000;
    std::size_t writerQueueBytes = 64 * 1024 * 1024;
    //! A report not committed within this time of its arrival is answered 503 and not stored.
    std::chrono::milliseconds commitDeadline{10000};
};

} // namespace mirelo::server

#endif
