// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// cli/ holds the command line of mirelo-server: main(), each command with its options, the
// configuration file, the help and manual page made from the options, and the checks of
// what an administrator types.

#ifndef MIRELO_SERVER_COMMANDS_H
#define MIRELO_SERVER_COMMANDS_H

#include "command.h"
#include "store/store.h"

#include <memory>
#include <string>
#include <string_view>

namespace mirelo::server {

//! Runs the command line of mirelo-server and answers the process's exit status.
int runCommandLine(int argc, char **argv);

extern const Command serveCommand;
extern const Command productAddCommand;
extern const Command productRemoveCommand;
extern const Command productListCommand;
extern const Command surveyAddCommand;
extern const Command surveyListCommand;
extern const Command surveyDeactivateCommand;
extern const Command exportCommand;
extern const Command purgeCommand;

/*! Opens the database of \a arguments. A command that writes says on standard error which
 *  database it opened and what named it, so that one run as the wrong user, or without
 *  the service's configuration, shows at once.
 */
std::unique_ptr<Store> openDatabase(const Arguments &arguments, Store::Access access = Store::Access::ReadWrite);

//! \a url with any password in it replaced by "***", fit for a terminal or a log.
std::string displayedUrl(std::string_view url);

} // namespace mirelo::server

#endif
