// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "session.h"

#include "responsehead.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

#include <array>

using namespace mirelo::server;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::chrono::seconds writeTimeout(30);
// Takes a report of a few KiB in one read; the buffer keeps this much per connection.
constexpr std::size_t readSize = 8 * 1024;
constexpr std::string_view continueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";

// The parser's own complaints about the request; a time-out is not one.
bool isMalformed(beast::error_code error)
{
    return error.category() == beast::error_code(http::error::end_of_stream).category();
}

} // namespace

Session::Session(SessionSocket &&socket, Routes &routes, ConnectionActivity &activity,
                 std::chrono::milliseconds readTimeout)
    : socket(std::move(socket))
    , timer(this->socket.get_executor())
    , routes(routes)
    , activity(activity)
    , readTimeout(readTimeout)
{}

void Session::start()
{
    // The accepting thread hands over to the connection's own context.
    asio::dispatch(socket.get_executor(), [self = shared_from_this()] { self->readRequest(); });
}

void Session::readRequest()
{
    if (activity.closing)
        return close();
    parser.emplace();
    parser->header_limit(maximumHeaderSize);
    parser->body_limit(maximumBodySize);
    // One deadline for the whole request: a client that trickles bytes gains nothing.
    setDeadline(Clock::now() + readTimeout);
    // A pipelining client may have sent the next request already.
    parse();
}

void Session::read()
{
    socket.async_read_some(
        buffer.prepare(readSize),
        [self = shared_from_this()](beast::error_code error, std::size_t bytes) { self->onRead(error, bytes); });
}

void Session::onRead(beast::error_code error, std::size_t bytes)
{
    // The end of the stream, in the middle of a request or between two, or the deadline's close.
    if (error)
        return close();
    buffer.commit(bytes);
    parse();
}

void Session::parse()
{
    while (buffer.size() > 0) {
        const bool headerWasDone = parser->is_header_done();
        beast::error_code error;
        buffer.consume(parser->put(buffer.data(), error));
        if (error == http::error::need_more)
            break;
        if (error == http::error::header_limit)
            return refuse(http::status::request_header_fields_too_large, "the header section is larger than 16 KiB");
        if (error == http::error::body_limit)
            return refuse(http::status::payload_too_large, "the body is larger than 1 MiB");
        if (isMalformed(error))
            return refuse(http::status::bad_request, "the request is not valid HTTP");
        if (error)
            return close();
        if (!headerWasDone && parser->is_header_done() && !acceptHeader())
            return;
        if (parser->is_done())
            return handleRequest();
    }
    // Past the header the parser takes body bytes as they come; what stays behind is an
    // unfinished chunk-size line or trailer, which the header limit does not cover.
    if (parser->is_header_done() && buffer.size() >= maximumHeaderSize)
        return refuse(http::status::request_header_fields_too_large, "a chunk header or trailer is larger than 16 KiB");
    read();
}

bool Session::acceptHeader()
{
    // A transfer coding other than a final "chunked" would leave the body's end to a guess
    // that a proxy in front may make differently.
    if (parser->get().count(http::field::transfer_encoding) && !parser->chunked()) {
        refuse(http::status::bad_request, "the only transfer coding understood is a final chunked");
        return false;
    }
    const auto length = parser->content_length();
    if (length && *length > maximumBodySize) {
        refuse(http::status::payload_too_large, "the body is larger than 1 MiB");
        return false;
    }
    if (!parser->is_done() && beast::iequals(parser->get()[http::field::expect], "100-continue")) {
        // The client holds the body back until it is asked for it (curl does for large ones).
        askForBody();
        return false;
    }
    return true;
}

void Session::askForBody()
{
    asio::async_write(socket, asio::buffer(continueAnswer),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                          if (error)
                              return self->close();
                          self->parse();
                      });
}

void Session::handleRequest()
{
    // The time the request waits for its store is no client's fault.
    setDeadline(Clock::time_point::max());
    answering = true;
    ++activity.answering;
    routes.handle(parser->release(), [self = shared_from_this()](Response response) {
        // Answers may come from the writer's or the query thread; on the session's own
        // thread they are written at once.
        asio::dispatch(self->socket.get_executor(),
                       [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
    });
}

void Session::answer(Response response)
{
    if (activity.closing)
        response.keep_alive(false);
    write(std::move(response));
}

void Session::refuse(http::status status, std::string_view message)
{
    const unsigned version = parser && parser->is_header_done() ? parser->get().version() : 11;
    write(errorResponse(status, message, version, false));
}

void Session::write(Response response)
{
    pending = std::move(response);
    // Without a length a keep-alive client could not tell where an empty answer ends.
    pending.prepare_payload();
    writeResponseHead(pending, head);
    setDeadline(Clock::now() + writeTimeout);
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(pending.body())};
    asio::async_write(socket, buffers,
                      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onWritten(error); });
}

void Session::onWritten(beast::error_code error)
{
    const bool closeAfter = pending.need_eof();
    pending = {};
    if (answering) {
        answering = false;
        --activity.answering;
    }
    if (error || closeAfter)
        return close();
    readRequest();
}

void Session::setDeadline(Clock::time_point next)
{
    deadline = next;
    if (deadline == Clock::time_point::max() || (timerArmed && timer.expiry() <= deadline))
        return;
    waitForDeadline();
}

void Session::waitForDeadline()
{
    // Setting the expiry cancels a wait for a later one, whose handler then only returns.
    timerArmed = true;
    timer.expires_at(deadline);
    timer.async_wait([self = shared_from_this()](beast::error_code error) { self->onTimer(error); });
}

void Session::onTimer(beast::error_code error)
{
    if (error == asio::error::operation_aborted || !socket.is_open())
        return;
    timerArmed = false;
    if (deadline == Clock::time_point::max())
        return;
    if (Clock::now() >= deadline)
        return close();
    waitForDeadline();
}

void Session::close()
{
    // A deadline set after the close (an answer written to a closed connection) must not
    // keep the session alive until it passes.
    timer.cancel();
    if (!socket.is_open())
        return;
    beast::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
}
