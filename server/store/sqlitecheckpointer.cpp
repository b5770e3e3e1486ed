// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "sqlitecheckpointer.h"

#include "database.h"

#include <sqlite3.h>

using namespace mirelo::server;

namespace {
constexpr int maximumRounds = 8;
} // namespace

SqliteCheckpointer::SqliteCheckpointer(const std::string &path)
{
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string message =
            std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        throw StoreError(message);
    }
    start();
}

SqliteCheckpointer::~SqliteCheckpointer()
{
    stop();
    sqlite3_close(db);
}

void SqliteCheckpointer::request()
{
    {
        const std::lock_guard lock(mutex);
        requested = true;
    }
    wake.notify_one();
}

void SqliteCheckpointer::run(std::unique_lock<std::mutex> &lock)
{
    while (true) {
        wake.wait(lock, [this] { return stopping || requested; });
        if (stopping)
            return;
        requested = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never holds the writer up; a
        // failure (the disk full) leaves the log to the next request. The log starts over
        // only once a checkpoint has caught up with the commits, so each round copies what
        // came during the last, a shrinking rest, until it has.
        for (int round = 0; round < maximumRounds; ++round) {
            int logFrames = 0;
            int copiedFrames = 0;
            if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames)
                    != SQLITE_OK
                || copiedFrames >= logFrames)
                break;
        }
        lock.lock();
    }
}
