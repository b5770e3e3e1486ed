// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ARGUMENTS_H
#define MIRELO_SERVER_ARGUMENTS_H

#include "options.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

struct Command;

//! A command line the command cannot run with; the message says what is wrong.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/*! The words after a command's name: positional arguments, and "--name value" or
 *  "--name=value" options of the command and of every command. A setting that the words
 *  do not give comes from its MIRELO_ variable, else from the configuration file.
 */
class Arguments
{
public:
    /*! Reads \a words for \a command, and the configuration file unless they ask for help.
     *  Throws UsageError for an unknown option, a missing value or a configuration file it
     *  cannot take.
     */
    Arguments(const Command &command, const std::vector<std::string> &words);

    const Command &command() const { return of; }
    //! The same words read again, with the environment and the configuration file as they are now.
    Arguments reread() const { return Arguments(of, given); }
    bool help() const { return helpAsked; }
    //! The option's value, from the words, the environment or the configuration file.
    std::optional<Setting> setting(std::string_view name) const;
    std::optional<std::string> value(std::string_view name) const;
    //! Whether the switch \a name is on; throws UsageError for a value other than true and false.
    bool isOn(std::string_view name) const;
    const std::vector<std::string> &positional() const { return words; }

    //! Throws UsageError unless there are exactly \a count positional arguments, named by \a what.
    void expectPositional(size_t count, std::string_view what) const;
    //! The option's value as a whole number of at least \a minimum; throws UsageError otherwise.
    std::optional<int> number(std::string_view name, int minimum) const;
    //! The database, and where it was named: the origin "the default" when nowhere.
    Setting database() const;
    //! The configuration file read; empty when none was.
    const std::string &configurationFile() const { return configuration; }

private:
    const Command &of;
    std::vector<std::string> given;
    std::vector<std::string> words;
    std::map<std::string, Setting, std::less<>> values;
    bool helpAsked = false;
    std::string configuration;
};

//! The setting as a whole number of at least \a minimum; throws UsageError otherwise.
int wholeNumber(const Setting &setting, int minimum);
//! The setting as true or false; throws UsageError otherwise.
bool truth(const Setting &setting);

} // namespace mirelo::server

#endif
