// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_MIGRATIONS_H
#define MIRELO_SERVER_MIGRATIONS_H

namespace mirelo::server {

class Database;

//! The schema version this program writes.
int currentSchemaVersion();

/*! Brings the schema up to the current version, step by step, in one transaction that
 *  other servers starting on the same database wait for. Throws StoreError, also for a
 *  database written by a newer program.
 */
void migrate(Database &db);

//! Throws StoreError unless \a db holds a schema this program can read, without changing it.
void checkReadable(Database &db);

} // namespace mirelo::server

#endif
