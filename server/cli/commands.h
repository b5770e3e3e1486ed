// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// cli/ holds the command line of mirelo-server: main(), each command, its arguments and the
// checks of what an administrator types.

#ifndef MIRELO_SERVER_COMMANDS_H
#define MIRELO_SERVER_COMMANDS_H

#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

//! Runs the command line of mirelo-server and answers the process's exit status.
int runCommandLine(int argc, char **argv);

// Each command takes the words after its name, prints its help for --help, and throws
// UsageError, StoreError or std::runtime_error on failure.
int serveCommand(const std::vector<std::string> &words);
int productCommand(const std::vector<std::string> &words);
int surveyCommand(const std::vector<std::string> &words);
int exportCommand(const std::vector<std::string> &words);
int purgeCommand(const std::vector<std::string> &words);

//! Prints \a text, a command's help, to standard output and answers 0.
int printHelp(std::string_view text);

//! Text shared by every command's help.
inline constexpr std::string_view databaseHelp =
    "  --database URL   sqlite:///path/to/file.db or postgresql://user@host:port/name\n"
    "                   (default: $MIRELO_DATABASE, else reports.db under\n"
    "                   $XDG_DATA_HOME/mirelo-server)\n"
    "  --help           show this help\n";

} // namespace mirelo::server

#endif
