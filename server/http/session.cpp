#include "session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

using namespace mirelo::server;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::chrono::seconds writeTimeout(30);

// The parser's own complaints about the request; a cut-off stream or a time-out is not one.
bool isMalformed(beast::error_code error)
{
    return error.category() == beast::error_code(http::error::end_of_stream).category() && error != http::error::end_of_stream
        && error != http::error::partial_message;
}

} // namespace

Session::Session(boost::asio::ip::tcp::socket &&socket, Routes &routes, std::chrono::milliseconds readTimeout)
    : stream(std::move(socket))
    , routes(routes)
    , readTimeout(readTimeout)
{
}

void Session::start()
{
    // The accepting thread hands over to the connection's own strand.
    boost::asio::dispatch(stream.get_executor(), [self = shared_from_this()] { self->readHeader(); });
}

void Session::readHeader()
{
    parser.emplace();
    parser->header_limit(maximumHeaderSize);
    parser->body_limit(maximumBodySize);
    // One deadline for the whole request: a client that trickles bytes gains nothing.
    stream.expires_after(readTimeout);
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHeader(error); });
}

void Session::onHeader(beast::error_code error)
{
    if (error == http::error::header_limit)
        return refuse(http::status::request_header_fields_too_large, "the header section is larger than 16 KiB");
    if (error == http::error::body_limit)
        return refuse(http::status::payload_too_large, "the body is larger than 1 MiB");
    if (isMalformed(error))
        return refuse(http::status::bad_request, "the request is not valid HTTP");
    if (error)
        return close();
    const auto length = parser->content_length();
    if (length && *length > maximumBodySize)
        return refuse(http::status::payload_too_large, "the body is larger than 1 MiB");
    if (beast::iequals(parser->get()[http::field::expect], "100-continue")) {
        // The client holds the body back until it is asked for it (curl does for large ones).
        auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, parser->get().version());
        http::async_write(stream, *interim, [self = shared_from_this(), interim](beast::error_code error, std::size_t) {
            if (error)
                return self->close();
            self->readBody();
        });
        return;
    }
    readBody();
}

void Session::readBody()
{
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->onBody(error); });
}

void Session::onBody(beast::error_code error)
{
    if (error == http::error::body_limit)
        return refuse(http::status::payload_too_large, "the body is larger than 1 MiB");
    if (isMalformed(error))
        return refuse(http::status::bad_request, "the request is not valid HTTP");
    if (error)
        return close();
    stream.expires_never();
    routes.handle(parser->release(), [self = shared_from_this()](Response response) {
        // Answers may come from the writer's or the query thread.
        boost::asio::post(self->stream.get_executor(),
                          [self, response = std::move(response)]() mutable { self->write(std::move(response)); });
    });
}

void Session::refuse(http::status status, std::string_view message)
{
    const unsigned version = parser && parser->is_header_done() ? parser->get().version() : 11;
    write(errorResponse(status, message, version, false));
}

void Session::write(Response response)
{
    pending = std::make_shared<Response>(std::move(response));
    // Without a length a keep-alive client could not tell where an empty answer ends.
    pending->prepare_payload();
    stream.expires_after(writeTimeout);
    http::async_write(stream, *pending, [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->onWritten(error, self->pending->need_eof());
    });
}

void Session::onWritten(beast::error_code error, bool closeAfter)
{
    pending.reset();
    if (error || closeAfter)
        return close();
    readHeader();
}

void Session::close()
{
    beast::error_code ignored;
    stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    stream.close();
}
