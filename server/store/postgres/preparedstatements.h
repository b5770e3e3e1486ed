// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_PREPAREDSTATEMENTS_H
#define MIRELO_SERVER_PREPAREDSTATEMENTS_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mirelo::server {

/*! The statements prepared on a connection's session, by their text: a statement is prepared
 *  once per session under a name of its own, and forgotten when its preparation fails or the
 *  session ends. Names are never given twice, so that one forgotten cannot be taken for a
 *  newer one.
 */
class PreparedStatements
{
public:
    //! The name under which \a sql is prepared (or being prepared), or null.
    const std::string *find(std::string_view sql) const;
    //! A name that no statement of this connection has had.
    std::string newName();
    //! \a sql is prepared (or being prepared) as \a name, instead of any name it had.
    void remember(std::string_view sql, std::string name);
    //! The preparation of \a name failed: no statement goes by that name.
    void forget(const std::string &name);
    //! The session ended, and the statements with it.
    void clear() { names.clear(); }

private:
    std::map<std::string, std::string, std::less<>> names; //!< statement text -> name
    std::uint64_t named = 0;
};

} // namespace mirelo::server

#endif
