// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SESSION_H
#define MIRELO_SERVER_SESSION_H

#include "activity.h"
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

/*! One client connection: reads requests one after the other (keep-alive), each within
 *  the read time-out, with the size limits enforced while parsing, and writes the answers.
 *  The time-outs are deadlines checked by one timer that is re-armed only when it fires
 *  early or must fire sooner, so that a request costs no timer operation.
 */
class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(SessionSocket &&socket, Routes &routes, ConnectionActivity &activity,
            std::chrono::milliseconds readTimeout);

    void start();

private:
    using Clock = std::chrono::steady_clock;
    using Timer = boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, SessionExecutor>;

    void readRequest();
    void read();
    void onRead(boost::beast::error_code error, std::size_t bytes);
    void parse();
    //! Checks a header just parsed; false when the request was refused or the body is asked for.
    bool acceptHeader();
    void askForBody();
    void handleRequest();
    void refuse(boost::beast::http::status status, std::string_view message);
    void answer(Response response);
    void write(Response response);
    void onWritten(boost::beast::error_code error);
    void setDeadline(Clock::time_point deadline);
    void waitForDeadline();
    void onTimer(boost::beast::error_code error);
    void close();

    SessionSocket socket;
    Timer timer;
    Clock::time_point deadline = Clock::time_point::max();
    bool timerArmed = false;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    Routes &routes;
    ConnectionActivity &activity;
    const std::chrono::milliseconds readTimeout;
    bool answering = false; //!< counted in activity.answering
    Response pending; //!< the answer being written; its head is in head
    std::string head;
};

} // namespace mirelo::server

#endif
