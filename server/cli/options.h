// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OPTIONS_H
#define MIRELO_SERVER_OPTIONS_H

#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

struct ServeSettings;

//! A value that an option got, and where it came from, for the messages about it.
struct Setting
{
    std::string value;
    //! "--threads", "MIRELO_THREADS" or "threads in /etc/mirelo-server/mirelo-server.conf, line 4"
    std::string origin;
};

/*! One option of a command. The help, the manual page and the configuration file are all
 *  made from these definitions, so an option is added in one place.
 */
struct Option
{
    std::string_view name; //!< without the leading "--"
    std::string_view value; //!< the value's placeholder, such as "N"; empty for a switch
    std::string_view help; //!< one paragraph, wrapped where it is shown
    /*! Sets the option's value. Only the settings have one (the options of serve, and
     *  --database): they may also come from the configuration file and the environment.
     */
    void (*apply)(ServeSettings &settings, const Setting &setting) = nullptr;
    //! A setting that the running server takes over when it reloads its configuration.
    bool live = false;

    bool isSwitch() const { return value.empty(); }
    bool isSetting() const { return apply != nullptr; }
};

//! The options of a command that has only the common ones.
inline const std::vector<Option> noOptions;

//! The variable of the environment that sets \a setting: "MIRELO_" and its name in capitals, "-" as "_".
std::string environmentName(std::string_view setting);

//! The options every command takes: --config, --database and --help.
const std::vector<Option> &commonOptions();
//! What the configuration file and the environment may set: --database and the options of serve.
const std::vector<Option> &settings();
//! The options of serve, in the order of its help.
const std::vector<Option> &serveOptions();

} // namespace mirelo::server

#endif
