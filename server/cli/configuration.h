// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_CONFIGURATION_H
#define MIRELO_SERVER_CONFIGURATION_H

#include "options.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace mirelo::server {

/*! The configuration file that the service and the commands run by hand share: one
 *  "NAME = VALUE" line per setting, named as its option without the "--", with comment
 *  lines starting with "#" and empty lines between.
 */
class Configuration
{
public:
    static constexpr std::string_view defaultFile = "/etc/mirelo-server/mirelo-server.conf";

    /*! The file to read: \a given by --config, else \a fromEnvironment ($MIRELO_CONFIG, when
     *  not empty), else \a fallback where it exists, or where it cannot be told that it does
     *  not (in a directory the user may not enter, whose file reading then refuses). Empty
     *  when there is none.
     */
    static std::string locate(const std::optional<std::string> &given, const char *fromEnvironment,
                              const std::string &fallback = std::string(defaultFile));

    /*! Reads the file at \a path. Throws UsageError, naming the file and the line, when it
     *  cannot be read, names no setting of settings(), names one twice or has a line that is
     *  none of the three kinds.
     */
    explicit Configuration(const std::string &path);

    std::optional<Setting> setting(std::string_view name) const;

    //! The file for the service: the settings \a values, then every other setting in a comment with its help.
    static std::string sample(const std::map<std::string, std::string, std::less<>> &values);

private:
    std::map<std::string, Setting, std::less<>> entries;
};

} // namespace mirelo::server

#endif
