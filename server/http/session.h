#ifndef MIRELO_SERVER_SESSION_H
#define MIRELO_SERVER_SESSION_H

#include "routes.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace mirelo::server {

//! The largest request body read; anything longer is refused before it is read.
inline constexpr std::uint64_t maximumBodySize = 1024 * 1024;
//! The largest header section read, request line included.
inline constexpr std::uint32_t maximumHeaderSize = 16 * 1024;

/*! One client connection: reads requests one after the other (keep-alive), each within
 *  the read time-out, with the size limits enforced while parsing, and writes the answers.
 */
class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(boost::asio::ip::tcp::socket &&socket, Routes &routes, std::chrono::milliseconds readTimeout);

    void start();

private:
    void readHeader();
    void onHeader(boost::beast::error_code error);
    void readBody();
    void onBody(boost::beast::error_code error);
    void refuse(boost::beast::http::status status, std::string_view message);
    void write(Response response);
    void onWritten(boost::beast::error_code error, bool close);
    void close();

    boost::beast::tcp_stream stream;
    boost::beast::flat_buffer buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    Routes &routes;
    const std::chrono::milliseconds readTimeout;
    std::shared_ptr<Response> pending;
};

} // namespace mirelo::server

#endif
