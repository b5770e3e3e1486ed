// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "configuration.h"

#include "arguments.h"
#include "helptext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

using namespace mirelo::server;

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view space = " \t\r";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

const Option *settingNamed(std::string_view name)
{
    const auto found =
        std::find_if(settings().begin(), settings().end(), [&](const Option &option) { return option.name == name; });
    return found == settings().end() ? nullptr : &*found;
}

} // namespace

std::string Configuration::locate(const std::optional<std::string> &given, const char *fromEnvironment,
                                  const std::string &fallback)
{
    if (given)
        return *given;
    if (fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    struct stat status
    {};
    if (::stat(fallback.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return fallback;
    return {};
}

Configuration::Configuration(const std::string &path)
{
    std::ifstream file(path);
    if (!file) {
        const int error = errno;
        std::string message = "cannot read the configuration file " + path + ": " + std::strerror(error);
        if (error == EACCES)
            message += " (run the command as the service's user, as in 'sudo -u mirelo-server mirelo-server ...', "
                       "or name another file with --config)";
        throw UsageError(message);
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = path + ", line " + std::to_string(number);
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            throw UsageError(where + ": expected NAME = VALUE, such as listen = 127.0.0.1:8080");
        const std::string name(trimmed(text.substr(0, equals)));
        const std::string_view value = trimmed(text.substr(equals + 1));
        if (!settingNamed(name))
            throw UsageError(where + ": unknown setting \"" + name + "\"");
        if (value.empty())
            throw UsageError(where + ": " + name + " needs a value");
        const Setting setting{std::string(value), name + " in " + where};
        if (const auto [earlier, added] = entries.emplace(name, setting); !added)
            throw UsageError(where + ": " + name + " is set already, as " + earlier->second.origin);
    }
    if (file.bad())
        throw UsageError("cannot read the configuration file " + path);
}

std::optional<Setting> Configuration::setting(std::string_view name) const
{
    const auto found = entries.find(name);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

std::string Configuration::sample(const std::map<std::string, std::string, std::less<>> &values)
{
    std::string text = "# The configuration of mirelo-server, which both the service and the commands run by\n"
                       "# hand read (run them as the service's user: sudo -u mirelo-server mirelo-server ...).\n"
                       "# One NAME = VALUE a line, NAME being an option of 'mirelo-server serve' without its\n"
                       "# \"--\"; an option on the command line, and the variable MIRELO_NAME (in capitals,\n"
                       "# \"-\" as \"_\"), override the line. A reload (systemctl reload mirelo-server) reads\n"
                       "# the token file again and takes over the changes of the settings that say so.\n"
                       "# See man mirelo-server.\n";
    for (const Option &option : settings()) {
        const auto value = values.find(option.name);
        text += "\n" + wrapped(optionHelp(option), "# ");
        if (value != values.end())
            text += std::string(option.name) + " = " + value->second + "\n";
        else
            text += "# " + std::string(option.name) + " = " + std::string(option.isSwitch() ? "false" : option.value)
                    + "\n";
    }
    return text;
}
