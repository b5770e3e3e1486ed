// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SQLITECHECKPOINTER_H
#define MIRELO_SERVER_SQLITECHECKPOINTER_H

#include "workerthread.h"

#include <string>

struct sqlite3;

namespace mirelo::server {

/*! Copies an SQLite file's write-ahead log back into the file (a checkpoint) on a thread
 *  and connection of its own, so that the commits of the connection that asks for it do
 *  not wait for the reads, writes and sync of the copy.
 */
class SqliteCheckpointer : private WorkerThread
{
public:
    //! Opens its connection to the file at \a path. Throws StoreError.
    explicit SqliteCheckpointer(const std::string &path);
    ~SqliteCheckpointer() override;

    //! Asks for a checkpoint soon; cheap enough for every commit.
    void request();

private:
    void run(std::unique_lock<std::mutex> &lock) override;

    sqlite3 *db = nullptr;
    bool requested = false;
};

} // namespace mirelo::server

#endif
