// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_HELPTEXT_H
#define MIRELO_SERVER_HELPTEXT_H

#include <string>
#include <string_view>

namespace mirelo::server {

struct Command;
struct Option;

// The prose that the program's help and the manual page share.
inline constexpr std::string_view programPurpose =
    "Receives and stores the reports of applications using Mirelo, and offers their surveys.";
inline constexpr std::string_view readOnlyCommands =
    "The commands product list, survey list and export only read: they never create a database or its "
    "directory, and work on a read-only copy such as a backup. The commands that write say which database they "
    "changed, on standard error.";
inline constexpr std::string_view configurationRules =
    "The service and the commands run by hand read one configuration file, by default "
    "/etc/mirelo-server/mirelo-server.conf when it exists (--config or $MIRELO_CONFIG names another, and "
    "--config /dev/null none). It holds one NAME = VALUE a line, NAME being --database or an option of serve "
    "without its \"--\"; lines starting with # are comments. A switch such as accept-any-product takes true or "
    "false. Each setting may also be given by its variable, MIRELO_ and its name in capitals with \"_\" for "
    "\"-\", such as MIRELO_DATABASE or MIRELO_RETENTION_DAYS. An option on the command line overrides the "
    "variable, and the variable overrides the file.";
inline constexpr std::string_view reloadRules =
    "On SIGHUP (systemctl reload mirelo-server) serve reads its configuration file and its token file again: "
    "it takes over a new token and the settings that say so, logs what it changed, and names the changed settings "
    "that need a restart. A file it cannot take leaves the settings in use. On SIGTERM or SIGINT it accepts no "
    "more connections, answers the requests it has read, for ten seconds at most, and exits.";
inline constexpr std::string_view defaultDatabase =
    "When no option, variable or configuration file names a database, it is the file "
    "$XDG_DATA_HOME/mirelo-server/reports.db (~/.local/share/mirelo-server/reports.db) of the user running the "
    "command.";

/*! \a text reflowed into lines of at most \a width columns, each starting with \a lead;
 *  paragraphs, separated by an empty line, stay apart.
 */
std::string wrapped(std::string_view text, std::string_view lead = {}, std::size_t width = 80);

//! The help of \a option, saying so where a reload takes it over.
std::string optionHelp(const Option &option);

//! The help of the program: its commands, the common options, the configuration.
std::string programHelp();
//! The help of \a command: its usage, what it does and its options.
std::string commandHelp(const Command &command);
//! The help of the commands starting with \a group ("product"), with each one's usage.
std::string groupHelp(std::string_view group);

} // namespace mirelo::server

#endif
