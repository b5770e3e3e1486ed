#ifndef MIRELO_SERVER_LISTENER_H
#define MIRELO_SERVER_LISTENER_H

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>

namespace mirelo::server {

class Routes;

//! Accepts connections and starts a Session for each, on a strand of its own.
class Listener : public std::enable_shared_from_this<Listener>
{
public:
    //! Binds and listens at once. Throws boost::system::system_error.
    Listener(boost::asio::io_context &context, const boost::asio::ip::tcp::endpoint &endpoint, Routes &routes,
             std::chrono::milliseconds readTimeout);

    unsigned short port() const { return acceptor.local_endpoint().port(); }
    void start();

private:
    void accept();

    boost::asio::io_context &context;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    Routes &routes;
    const std::chrono::milliseconds readTimeout;
};

} // namespace mirelo::server

#endif
