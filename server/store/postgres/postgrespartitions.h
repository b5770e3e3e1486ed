// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_POSTGRESPARTITIONS_H
#define MIRELO_SERVER_POSTGRESPARTITIONS_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirelo::server {

class Database;

/*! On PostgreSQL the reports live in monthly partitions of their arrival (in UTC), so that a
 *  purge drops whole months instead of deleting their rows one by one. This makes a month's
 *  partition in the write transaction of the first report that needs it, remembers the months
 *  known to exist, and drops the months that a purge passes wholly. It runs its statements
 *  on its database's connection, from that connection's thread.
 */
class PostgresPartitions
{
public:
    struct Month
    {
        std::int64_t low; //!< its first millisecond since the epoch
        std::int64_t high; //!< the first of the next month
    };

    //! The schema step that brings partitions in (the third), and its statements.
    static constexpr std::size_t schemaStep = 2;
    static std::vector<std::string_view> schemaStatements();

    explicit PostgresPartitions(Database &db);

    //! A write transaction starts: what the one before made is no longer in question.
    void startTransaction();
    //! In the open write transaction: the partition of the month of \a time, made where missing.
    void place(std::int64_t time);
    //! Ends the open write transaction: answers the months it made, which exist once it has committed.
    std::vector<Month> endTransaction();
    //! The months that a committed transaction made.
    void committed(const std::vector<Month> &made);

    //! Drops the months wholly before \a time, and answers how many reports went with them.
    std::int64_t dropBefore(std::int64_t time);

private:
    bool isKnown(std::int64_t time) const;

    Database &db;
    //! Months whose partition exists: made by a transaction that committed, or found existing.
    std::vector<Month> known;
    //! Made in the open write transaction, so gone if it rolls back.
    std::vector<Month> made;
};

} // namespace mirelo::server

#endif
