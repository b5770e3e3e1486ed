// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// http/ holds the server's HTTP side: the listener and its sessions, the bounds they share,
// the routes that turn requests into work, and the answers they write.

#ifndef MIRELO_SERVER_LISTENER_H
#define MIRELO_SERVER_LISTENER_H

#include "session.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo::server {

/*! Accepts connections and starts a Session for each. The connections are dealt out in
 *  turn to the I/O contexts, each run by one thread, so that a connection's work needs no
 *  locking and the threads do not contend for one queue. At the connection cap, the
 *  slowest connection makes room for the new one, once it has had its grace time (the
 *  listener accepts no more meanwhile); when none can (all are being answered), the new
 *  one gets 503 and is closed.
 */
class Listener : public std::enable_shared_from_this<Listener>
{
public:
    using Contexts = std::vector<std::unique_ptr<boost::asio::io_context>>;

    //! Binds and listens at once, accepting on the first context. Throws boost::system::system_error.
    Listener(Contexts &contexts, const boost::asio::ip::tcp::endpoint &endpoint, const SessionContext &sessions);

    unsigned short port() const { return acceptor.local_endpoint().port(); }
    void start();
    //! Accepts no more connections.
    void stop();

private:
    void accept();
    void admit(SessionSocket socket);
    void turnAway(SessionSocket socket);

    Contexts &contexts;
    size_t nextContext = 0;
    boost::asio::ip::tcp::acceptor acceptor;
    boost::asio::steady_timer retry;
    //! The connection accepted at the cap, waiting for the slowest to have had its chance.
    std::optional<SessionSocket> waiting;
    const SessionContext sessions;
    const std::string busyAnswer;
};

} // namespace mirelo::server

#endif
