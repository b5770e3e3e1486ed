// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "listener.h"

#include "log.h"
#include "session.h"

#include <boost/asio/dispatch.hpp>

using namespace mirelo::server;
namespace asio = boost::asio;

Listener::Listener(Contexts &contexts, const asio::ip::tcp::endpoint &endpoint, Routes &routes,
                   ConnectionActivity &activity, std::chrono::milliseconds readTimeout)
    : contexts(contexts)
    , acceptor(*contexts.front())
    , retry(*contexts.front())
    , routes(routes)
    , activity(activity)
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

void Listener::stop()
{
    asio::dispatch(acceptor.get_executor(), [self = shared_from_this()] {
        boost::system::error_code ignored;
        self->acceptor.close(ignored);
        self->retry.cancel();
    });
}

void Listener::accept()
{
    if (!acceptor.is_open())
        return;
    asio::io_context &context = *contexts[nextContext];
    nextContext = (nextContext + 1) % contexts.size();
    acceptor.async_accept(
        context.get_executor(), [self = shared_from_this()](boost::system::error_code error, SessionSocket socket) {
            if (error == asio::error::operation_aborted || !self->acceptor.is_open())
                return;
            if (!error) {
                std::make_shared<Session>(std::move(socket), self->routes, self->activity, self->readTimeout)->start();
                return self->accept();
            }
            // Out of descriptors, for instance: serve the connections there are, and try again
            // in a moment rather than in a busy loop.
            logLine("cannot accept a connection: " + error.message());
            self->retry.expires_after(std::chrono::milliseconds(100));
            self->retry.async_wait([self](boost::system::error_code error) {
                if (!error)
                    self->accept();
            });
        });
}
