#include "listener.h"

#include "log.h"
#include "session.h"

#include <boost/asio/strand.hpp>

using namespace mirelo::server;
namespace asio = boost::asio;

Listener::Listener(asio::io_context &context, const asio::ip::tcp::endpoint &endpoint, Routes &routes,
                   std::chrono::milliseconds readTimeout)
    : context(context)
    , acceptor(context)
    , retry(context)
    , routes(routes)
    , readTimeout(readTimeout)
{
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

void Listener::start()
{
    accept();
}

void Listener::accept()
{
    acceptor.async_accept(asio::make_strand(context), [self = shared_from_this()](boost::system::error_code error,
                                                                                  asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        if (!error) {
            std::make_shared<Session>(std::move(socket), self->routes, self->readTimeout)->start();
            return self->accept();
        }
        // Out of descriptors, for instance: serve the connections there are, and try again
        // in a moment rather than in a busy loop.
        logLine("cannot accept a connection: " + error.message());
        self->retry.expires_after(std::chrono::milliseconds(100));
        self->retry.async_wait([self](boost::system::error_code) { self->accept(); });
    });
}
