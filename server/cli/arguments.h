// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ARGUMENTS_H
#define MIRELO_SERVER_ARGUMENTS_H

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirelo::server {

//! A command line the command cannot run with; the message says what is wrong.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct KnownOption
{
    std::string_view name; //!< without the leading "--"
    bool takesValue;
};

/*! The words after a command's name: positional arguments and "--name value" or
 *  "--name=value" options of the given kinds. "--help" and "--database URL" are known
 *  to every command.
 */
class Arguments
{
public:
    //! Throws UsageError for an unknown option or a missing value.
    Arguments(const std::vector<std::string> &words, const std::vector<KnownOption> &options);

    bool help() const { return has("help"); }
    bool has(std::string_view name) const { return values.count(std::string(name)) != 0; }
    std::optional<std::string> value(std::string_view name) const;
    const std::vector<std::string> &positional() const { return words; }

    //! Throws UsageError unless there are exactly \a count positional arguments, named by \a what.
    void expectPositional(size_t count, std::string_view what) const;
    //! The option's value as a whole number of at least \a minimum; throws UsageError otherwise.
    std::optional<int> number(std::string_view name, int minimum) const;
    //! The database named by --database, else by $MIRELO_DATABASE, else the default file.
    std::string databaseUrl() const;

private:
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
};

} // namespace mirelo::server

#endif
