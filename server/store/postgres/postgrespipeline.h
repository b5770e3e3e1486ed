// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESPIPELINE_H
#define MIRELO_SERVER_POSTGRESPIPELINE_H

#include "postgresconnection.h"

#include <deque>
#include <string>
#include <string_view>

namespace mirelo::server {

/*! The write transactions that one connection keeps in flight in libpq's pipeline mode. Each
 *  goes out without waiting for the server, which runs them one after the other, each a
 *  transaction of its own that commits or stores nothing, so that it never waits for this side.
 *
 *  What it holds: transactions, those begun and not yet awaited, oldest first; only the last
 *  may be open (from begin() to commit() or abort()). Each holds the commands sent for it
 *  whose results are still to be read, in the order sent: its statements, the preparations of
 *  the statements it was the first to use, and last its sync, the end that commits it. It
 *  also holds whether it has ended, and its first failure.
 *
 *  True between two calls:
 *  - The server answers in the order the commands were sent: the first transaction with
 *    commands left to read is the one whose results come next, and every one before it has
 *    ended.
 *  - A transaction has ended once its sync has been read, or once the connection was lost or
 *    out of step. It stored everything if it ended without a failure, and nothing if it
 *    failed on the server (which then skips the rest of it) or was aborted (which sends a
 *    rollback before its sync). One that failed with the connection stored nothing unless
 *    the server had read its sync already: a server that does not answer in time may still
 *    commit what it holds, as it notices the closed connection only when it next reads.
 *  - A name in the connection's cache of prepared statements was prepared by a command whose
 *    answer has been read, or is being prepared by a command of a transaction in flight. No
 *    other transaction relies on the latter, whose preparing the server skips should its own
 *    transaction fail first: it prepares the statement again, under a new name.
 *  - Once the connection was lost or out of step, every transaction that had not ended has
 *    failed with the reason, no command is left to read, and the connection is closed with
 *    its cache empty; the next begin() connects again.
 *  - Once the last transaction in flight has been awaited, or finish() has run, the
 *    connection is out of pipeline mode, so that statements outside a pipeline run as usual.
 *
 *  Threads: it is used by one thread at a time, the one that uses its connection, and has no
 *  lock of its own.
 */
class PostgresPipeline
{
public:
    explicit PostgresPipeline(PostgresConnection &connection);

    //! The transactions begun and not yet awaited.
    std::size_t inFlight() const { return transactions.size(); }
    bool isOpen() const { return open; }

    /*! Opens a transaction behind those in flight, connecting again where the connection was
     *  lost. Throws StoreError, and then opens none.
     */
    void begin();
    /*! Sends \a sql with \a values in the open transaction and goes on: a failure of the
     *  statement shows at a later call, at the latest at the transaction's await. Throws
     *  StoreError when it cannot be sent.
     */
    void send(std::string_view sql, const Database::Values &values);
    /*! Sends \a sql in the open transaction and waits for its result, reading what is in flight
     *  before it. Throws StoreError: the transaction's failure once it has one.
     */
    PostgresResult run(std::string_view sql, const Database::Values &values);
    //! Sends the end of the open transaction, which commits it; a failure shows at its await.
    void commit();
    //! Ends the open transaction without storing anything of it; its await throws \a failure.
    void abort(const std::string &failure);
    //! Waits for the end of the oldest transaction in flight; throws StoreError when it stored nothing.
    void await();
    //! Reads all that is in flight and leaves pipeline mode, for a statement outside it.
    void finish();

private:
    struct Command
    {
        enum class Kind {
            Statement,
            Prepare, //!< of the statement \a name: if it fails, that statement does not exist
            Sync,
        } kind;
        std::string name;
    };
    struct Transaction
    {
        std::deque<Command> unread;
        bool ended = false;
        std::string failure; //!< the first, when it stores nothing
    };

    void sendCommand(std::string_view sql, const Database::Values &values);
    //! Whether a transaction other than \a own has the preparing of \a name left to read.
    bool isBeingPrepared(const std::string &name, const Transaction &own) const;
    std::size_t unreadCommands() const;
    //! Reads the results of the next command in flight.
    void readNext();
    //! The connection is lost or out of step: what is in flight fails with \a why.
    void drop(const std::string &why);

    PostgresConnection &connection;
    std::deque<Transaction> transactions;
    bool open = false;
};

} // namespace mirelo::server

#endif
