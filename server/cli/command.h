// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_COMMAND_H
#define MIRELO_SERVER_COMMAND_H

#include "options.h"

#include <string_view>
#include <vector>

namespace mirelo::server {

class Arguments;

/*! A command of the program, such as "serve" or "product add", as its help and the
 *  manual page describe it.
 */
struct Command
{
    std::string_view name;
    std::string_view operands; //!< what follows the name in its usage, such as "ID"
    std::string_view summary; //!< what it does in a few words, for the list of commands
    std::string_view description; //!< the paragraphs of its help, separated by empty lines
    const std::vector<Option> &options; //!< its own, without the common ones
    //! Runs it and answers the exit status; throws UsageError, StoreError or std::runtime_error.
    int (*run)(const Arguments &arguments);
    //! It changes the database, and says which one it changed.
    bool writes = false;
};

//! Every command, in the order of the program's help.
const std::vector<const Command *> &commands();

//! The word that \a command starts with: "product" for "product add".
std::string_view groupOf(const Command &command);

} // namespace mirelo::server

#endif
