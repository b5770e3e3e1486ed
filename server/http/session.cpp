// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "session.h"

#include "ops/log.h"
#include "responsehead.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/rfc7230.hpp>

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
constexpr std::chrono::seconds lingerTimeout(2);

// The parser's own complaints about the request; a time-out is not one.
bool isMalformed(beast::error_code error)
{
    return error.category() == beast::error_code(http::error::end_of_stream).category();
}

std::string_view pathOf(std::string_view target)
{
    return target.substr(0, target.find('?'));
}

} // namespace

Session::Session(SessionSocket &&socket, const SessionContext &context)
    : socket(std::move(socket))
    , timer(this->socket.get_executor())
    , context(context)
{
    enter(Stage::Header, Clock::now());
    context.limits.add(*this);
}

Session::~Session()
{
    context.limits.remove(*this);
    context.limits.hold(held, 0);
}

void Session::start()
{
    // The accepting thread hands over to the connection's own context.
    asio::dispatch(socket.get_executor(), [self = shared_from_this()] { self->readRequest(); });
}

void Session::evict()
{
    if (auto self = weak_from_this().lock())
        asio::post(socket.get_executor(), [self = std::move(self)] { self->close(); });
}

void Session::readRequest()
{
    if (context.activity.closing || !socket.is_open())
        return close();
    parser.emplace();
    parser->header_limit(maximumHeaderSize);
    parser->body_limit(maximumBodySize);
    firstByte.reset();
    route = Route::None;
    method = http::verb::unknown;
    // Deadlines for the whole request, from the moment it is awaited: a client that
    // trickles bytes gains nothing.
    const auto now = Clock::now();
    enter(Stage::Header, now);
    requestDeadline = now + context.readTimeout;
    setDeadline(std::min(requestDeadline, now + context.headerTimeout));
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
        if (!firstByte)
            firstByte = Clock::now();
        const bool headerWasDone = parser->is_header_done();
        beast::error_code error;
        buffer.consume(parser->put(buffer.data(), error));
        if (error == http::error::need_more)
            break;
        if (error == http::error::header_limit)
            return refuse(Refusal::HeaderTooLarge, http::status::request_header_fields_too_large,
                          "the header section is larger than 16 KiB");
        if (error == http::error::body_limit)
            return refuse(Refusal::BodyTooLarge, http::status::payload_too_large, "the body is larger than 1 MiB");
        if (isMalformed(error))
            return refuse(Refusal::Malformed, http::status::bad_request, "the request is not valid HTTP");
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
        return refuse(Refusal::HeaderTooLarge, http::status::request_header_fields_too_large,
                      "a chunk header or trailer is larger than 16 KiB");
    if (holdRequest())
        read();
}

bool Session::acceptHeader()
{
    const auto &header = parser->get();
    if (header.count(http::field::transfer_encoding)) {
        // Both would leave the body's end to a guess that a proxy in front may make differently.
        if (header.count(http::field::content_length)) {
            refuse(Refusal::Malformed, http::status::bad_request,
                   "a request has a length or a transfer coding, not both");
            return false;
        }
        const auto fields = header.equal_range(http::field::transfer_encoding);
        for (auto field = fields.first; field != fields.second; ++field) {
            for (const auto coding : http::token_list(field->value())) {
                if (!beast::iequals(coding, "chunked")) {
                    refuse(Refusal::TransferCoding, http::status::not_implemented,
                           "the only transfer coding understood is chunked");
                    return false;
                }
            }
        }
        if (!parser->chunked()) {
            refuse(Refusal::Malformed, http::status::bad_request, "chunked is applied once, as the last coding");
            return false;
        }
    }
    const auto length = parser->content_length();
    if (length && *length > maximumBodySize) {
        refuse(Refusal::BodyTooLarge, http::status::payload_too_large, "the body is larger than 1 MiB");
        return false;
    }
    if (!parser->is_done()) {
        enter(Stage::Body);
        setDeadline(requestDeadline);
        // The parser has made room for a body of the announced length.
        if (!holdRequest())
            return false;
    }
    if (!parser->is_done() && beast::iequals(header[http::field::expect], "100-continue")) {
        // The client holds the body back until it is asked for it (curl does for large ones).
        askForBody();
        return false;
    }
    return true;
}

std::size_t Session::bufferHeld() const
{
    // In whole reads, so that a connection's charge stays the same from one request to the
    // next, and the budget shared by all threads is not written for every request.
    const std::size_t bytes = std::max(buffer.capacity(), buffer.size() + readSize);
    return (bytes + readSize - 1) / readSize * readSize;
}

bool Session::holdRequest()
{
    const std::size_t body = parser->is_header_done() ? parser->get().body().capacity() : 0;
    const std::size_t wanted = bufferHeld() + body;
    if (context.limits.hold(held, wanted))
        return true;
    refuse(Refusal::PendingBytes,
           busyResponse("the server is receiving too much at once; try again later", context.retryAfter(),
                        parser->is_header_done() ? parser->get().version() : 11));
    return false;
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
    enter(Stage::Answering);
    answering = true;
    ++context.activity.answering;
    Request request = parser->release();
    parser.reset();
    // The body is the routes' now; the budget covers only requests still being received.
    context.limits.hold(held, bufferHeld());
    method = request.method();
    route = routeOf(pathOf(request.target()));
    // Answers may come from the query thread; on the session's own thread they are written at once.
    auto send = [self = shared_from_this()](Response response) {
        asio::dispatch(self->socket.get_executor(),
                       [self, response = std::move(response)]() mutable { self->answer(std::move(response)); });
    };
    context.routes.handle(std::move(request), {socket.get_executor(), std::move(send)});
}

void Session::answer(Response response)
{
    if (context.activity.closing)
        response.keep_alive(false);
    write(std::move(response));
}

void Session::refuse(Refusal reason, http::status status, std::string_view message)
{
    const unsigned version = parser && parser->is_header_done() ? parser->get().version() : 11;
    refuse(reason, errorResponse(status, message, version, false));
}

void Session::refuse(Refusal reason, Response response)
{
    context.metrics.countRefusal(reason);
    refused = true;
    if (parser && parser->is_header_done()) {
        method = parser->get().method();
        route = routeOf(pathOf(parser->get().target()));
    }
    enter(Stage::Answering);
    parser.reset();
    context.limits.hold(held, bufferHeld());
    write(std::move(response));
}

void Session::write(Response response)
{
    pending = std::move(response);
    // Without a length a keep-alive client could not tell where an empty answer ends.
    pending.prepare_payload();
    writeResponseHead(pending, head);
    setDeadline(Clock::now() + writeTimeout);
    // The answer to HEAD is GET's without its body, the length included.
    const std::string_view body = method == http::verb::head ? std::string_view() : std::string_view(pending.body());
    // Counted before it is sent, so that whoever has the answer finds it counted.
    account(head.size() + body.size());
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body.data(), body.size())};
    asio::async_write(socket, buffers,
                      [self = shared_from_this()](beast::error_code error, std::size_t) { self->onWritten(error); });
}

void Session::account(std::size_t bytes)
{
    const unsigned status = pending.result_int();
    const Clock::time_point now = Clock::now();
    const Clock::duration took = now - firstByte.value_or(now);
    context.metrics.countRequest(route, status, took);
    if (!isLogged(LogLevel::Info))
        return;
    const beast::string_view verb = method == http::verb::unknown ? "-" : http::to_string(method);
    logEvent(LogLevel::Info, "request",
             {{"method", std::string_view(verb.data(), verb.size())},
              {"route", routePattern(route)},
              {"status", std::int64_t(status)},
              {"bytes", std::int64_t(bytes)},
              {"duration_ms", std::chrono::duration<double, std::milli>(took).count()}});
}

void Session::onWritten(beast::error_code error)
{
    const bool closeAfter = pending.need_eof();
    pending = {};
    if (answering) {
        answering = false;
        --context.activity.answering;
    }
    if (!error && refused)
        return linger();
    if (error || closeAfter)
        return close();
    readRequest();
}

void Session::linger()
{
    // Closed with input unread, the connection would be reset, and the client could lose
    // the answer before reading it.
    beast::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    enter(Stage::Closing, Clock::now());
    // Not a slow client when the linger ends.
    firstByte.reset();
    setDeadline(Clock::now() + lingerTimeout);
    discard();
}

void Session::discard()
{
    buffer.clear();
    socket.async_read_some(buffer.prepare(readSize), [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error)
            return self->close();
        self->discard();
    });
}

void Session::setDeadline(Clock::time_point next)
{
    deadline = next;
    // Setting the expiry cancels the wait for the deadline before.
    timer.expires_at(deadline);
    if (deadline != Clock::time_point::max())
        timer.async_wait([self = shared_from_this()](beast::error_code error) { self->onTimer(error); });
}

void Session::onTimer(beast::error_code error)
{
    if (error == asio::error::operation_aborted || !socket.is_open())
        return;
    // The wait for an earlier deadline may have ended just before it was cancelled.
    if (Clock::now() < deadline)
        return;
    // A connection idle between requests is merely closed; one that began a request was too slow.
    if (firstByte && (currentStage() == Stage::Header || currentStage() == Stage::Body))
        context.metrics.countRefusal(currentStage() == Stage::Header ? Refusal::HeaderTimeout
                                                                     : Refusal::RequestTimeout);
    close();
}

void Session::close()
{
    // A deadline set after the close (an answer written to a closed connection) must not
    // keep the session alive until it passes.
    timer.cancel();
    context.limits.remove(*this);
    context.limits.hold(held, 0);
    if (!socket.is_open())
        return;
    beast::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    socket.close(ignored);
}
