// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SESSION_H
#define MIRELO_SERVER_SESSION_H

#include "activity.h"
#include "connectionlimits.h"
#include "ops/metrics.h"
#include "routes.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace mirelo::server {

//! The largest request body read; anything longer is refused before it is read.
inline constexpr std::uint64_t maximumBodySize = 1024 * 1024;
//! The largest header section read, request line included.
inline constexpr std::uint32_t maximumHeaderSize = 16 * 1024;

//! A connection's socket and timer, bound to the one I/O context that serves it.
using SessionExecutor = boost::asio::io_context::executor_type;
using SessionSocket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, SessionExecutor>;

//! What all sessions of a listener share.
struct SessionContext
{
    Routes &routes;
    ConnectionActivity &activity;
    ConnectionLimits &limits;
    Metrics &metrics;
    std::chrono::milliseconds headerTimeout;
    std::chrono::milliseconds readTimeout;

    //! When a client turned away may come back: by then the requests held have been read or cut off.
    std::chrono::seconds retryAfter() const
    {
        return std::chrono::duration_cast<std::chrono::seconds>(readTimeout) + std::chrono::seconds(1);
    }
};

/*! One client connection: reads requests one after the other (keep-alive), each within
 *  its deadlines (a short one for the header section, a longer one for the whole request),
 *  with the size limits enforced while parsing, and writes the answers. The bytes it holds
 *  for an unfinished request are charged to the listener's budget first; when the budget
 *  is spent, the request gets 503. The deadlines are checked by one timer, set to each
 *  new one. Each answer is counted in the metrics and, at level info, logged.
 */
class Session final
    : public std::enable_shared_from_this<Session>
    , public LimitedConnection
{
public:
    Session(SessionSocket &&socket, const SessionContext &context);
    ~Session();

    void start();
    void evict() override;

private:
    using Timer = boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, SessionExecutor>;

    void readRequest();
    void read();
    void onRead(boost::beast::error_code error, std::size_t bytes);
    void parse();
    //! Checks a header just parsed; false when the request was refused or the body is asked for.
    bool acceptHeader();
    //! Charges the budget with what the request holds and may read next; false when refused.
    bool holdRequest();
    //! What the read buffer holds, and may take with the next read.
    std::size_t bufferHeld() const;
    void askForBody();
    void handleRequest();
    void refuse(Refusal reason, boost::beast::http::status status, std::string_view message);
    void refuse(Refusal reason, Response response);
    void answer(Response response);
    void write(Response response);
    //! Counts the answer in the metrics and writes its line of the access log.
    void account(std::size_t bytes);
    void onWritten(boost::beast::error_code error);
    //! After a refusal: reads and drops what the client still sends, for a moment, then closes.
    void linger();
    void discard();
    void setDeadline(Clock::time_point deadline);
    void onTimer(boost::beast::error_code error);
    void close();

    SessionSocket socket;
    Timer timer;
    const SessionContext context;
    Clock::time_point deadline = Clock::time_point::max();
    Clock::time_point requestDeadline;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    std::size_t held = 0; //!< charged to the budget
    bool answering = false; //!< counted in context.activity.answering
    bool refused = false; //!< the request was refused before it was read whole
    // The request being answered, for the metrics and the access log.
    std::optional<Clock::time_point> firstByte;
    Route route = Route::None;
    boost::beast::http::verb method = boost::beast::http::verb::unknown;
    Response pending; //!< the answer being written; its head is in head
    std::string head;
};

} // namespace mirelo::server

#endif
