// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_LISTENER_H
#define MIRELO_SERVER_LISTENER_H

#include "activity.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace mirelo::server {

class Routes;

/*! Accepts connections and starts a Session for each. The connections are dealt out in
 *  turn to the I/O contexts, each run by one thread, so that a connection's work needs no
 *  locking and the threads do not contend for one queue.
 */
class Listener : public std::enable_shared_from_this<Listener>
{
public:
    using Contexts = std::vector<std::unique_ptr<boost::asio::io_context>>;

    //! Binds and listens at once, accepting on the first context. Throws boost::system::system_error.
    Listener(Contexts &contexts, const boost::asio::ip::tcp::endpoint &endpoint, Routes &routes,
             ConnectionActivity &activity, std::chrono::milliseconds readTimeout);

    unsigned short port() const { return acceptor.local_endpoint().port(); }
    void start();
    //! Accepts no more connections.
    void stop();

private:
    void accept();

    Contexts &contexts;
    size_t nextContext = 0;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    Routes &routes;
    ConnectionActivity &activity;
    const std::chrono::milliseconds readTimeout;
};

} // namespace mirelo::server

#endif
