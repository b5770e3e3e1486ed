// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_TOKEN_H
#define MIRELO_SERVER_TOKEN_H

#include <string>
#include <string_view>

namespace mirelo::server {

/*! The token in the file at \a path, its first line without surrounding white space.
 *  Throws std::runtime_error when the file cannot be read or holds no token.
 */
std::string readTokenFile(const std::string &path);

//! Compares in a time that does not depend on where the texts differ.
bool sameToken(std::string_view given, std::string_view expected);

} // namespace mirelo::server

#endif
