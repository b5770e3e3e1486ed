// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_TOKEN_H
#define MIRELO_SERVER_TOKEN_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace mirelo::server {

/*! The token in the file at \a path, its first line without surrounding white space.
 *  Throws std::runtime_error when the file cannot be read or holds no token.
 */
std::string readTokenFile(const std::string &path);

/*! The token of the dashboard's data routes and of the metrics, which a reload of the
 *  configuration may replace while the I/O threads check requests against it. Any thread
 *  may call either function.
 */
class AccessToken
{
public:
    explicit AccessToken(std::optional<std::string> token);

    //! The token; none while those routes are refused.
    std::shared_ptr<const std::string> current() const;
    //! Answers whether \a token differs from the one it replaces.
    bool replace(std::optional<std::string> token);

private:
    mutable std::mutex mutex;
    std::shared_ptr<const std::string> token;
};

//! Compares in a time that does not depend on where the texts differ.
bool sameToken(std::string_view given, std::string_view expected);

} // namespace mirelo::server

#endif
