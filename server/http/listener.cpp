// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "listener.h"

#include "ops/log.h"
#include "responsehead.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>

using namespace mirelo::server;
namespace asio = boost::asio;

namespace {

// Rendered once, in the constructor, so that turning a connection away costs one write and no
// formatting.
std::string busyAnswerFor(const SessionContext &sessions)
{
    // No request has been read at this point, so there is no client version to copy: 11 is Beast's
    // number for HTTP/1.1.
    const Response response =
        busyResponse("the server has too many connections; try again later", sessions.retryAfter(), 11);
    std::string answer;
    writeResponseHead(response, answer);
    return answer + response.body();
}

} // namespace

Listener::Listener(Contexts &contexts, const asio::ip::tcp::endpoint &endpoint, const SessionContext &sessions)
    : contexts(contexts)
    , acceptor(*contexts.front())
    , retry(*contexts.front())
    , sessions(sessions)
    , busyAnswer(busyAnswerFor(sessions))
{
    acceptor.open(endpoint.protocol());
    // Has to stand between open and bind: it needs the open socket, and a bind that has already
    // happened would not see it.
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

// Not part of the constructor because accept() calls shared_from_this(), which needs a shared_ptr
// that already owns the listener.
void Listener::start()
{
    accept();
}

// The close is dispatched to the acceptor's own executor, where the accept handler runs too, so
// the two cannot overlap. A pending accept then ends with operation_aborted, and cancelling the
// timer ends whichever wait is under way.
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
    // With three contexts the connections go to 0, 1, 2, 0 and so on. The list must not be empty:
    // the modulo would divide by zero.
    nextContext = (nextContext + 1) % contexts.size();
    acceptor.async_accept(context.get_executor(),
                          [self = shared_from_this()](boost::system::error_code error, SessionSocket socket) {
                              if (error == asio::error::operation_aborted || !self->acceptor.is_open())
                                  return;
                              if (!error)
                                  return self->admit(std::move(socket));
                              // Out of descriptors, for instance: serve the connections there are, and try again
                              // in a moment rather than in a busy loop.
                              log(LogLevel::Warning, "cannot accept a connection: " + error.message());
                              self->retry.expires_after(std::chrono::milliseconds(100));
                              self->retry.async_wait([self](boost::system::error_code error) {
                                  if (!error)
                                      self->accept();
                              });
                          });
}

// Takes one accepted connection to its end: a session, a refusal, or a wait that calls this method
// again. One accept is outstanding at a time, so each way out must lead back to accept() or set
// the timer; otherwise the server would stop accepting.
void Listener::admit(SessionSocket socket)
{
    if (!sessions.limits.hasRoom()) {
        const ConnectionLimits::Eviction eviction = sessions.limits.evictSlowest();
        if (eviction.outcome == ConnectionLimits::Eviction::NotYet) {
            waiting.emplace(std::move(socket));
            retry.expires_at(eviction.retryAt);
            retry.async_wait([self = shared_from_this()](boost::system::error_code error) {
                if (error || !self->acceptor.is_open())
                    return;
                // Moved out and reset before the call, because admit() may find the cap still
                // reached and fill the slot again.
                SessionSocket next = std::move(*self->waiting);
                self->waiting.reset();
                self->admit(std::move(next));
            });
            return;
        }
        if (eviction.outcome == ConnectionLimits::Eviction::NoneEvictable) {
            sessions.metrics.countRefusal(Refusal::ConnectionCap);
            turnAway(std::move(socket));
            return accept();
        }
        // The refusal counted is the evicted connection's. Its close is only posted to its own
        // thread, so the new session may start before the old socket is gone.
        sessions.metrics.countRefusal(Refusal::Evicted);
    }
    std::make_shared<Session>(std::move(socket), sessions)->start();
    accept();
}

// The handler holds both the socket and the listener, since the write reads from busyAnswer until
// it completes.
void Listener::turnAway(SessionSocket socket)
{
    auto refused = std::make_shared<SessionSocket>(std::move(socket));
    asio::async_write(*refused, asio::buffer(busyAnswer),
                      [self = shared_from_this(), refused](boost::system::error_code, std::size_t) {
                          boost::system::error_code ignored;
                          refused->shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
                          refused->close(ignored);
                      });
}
