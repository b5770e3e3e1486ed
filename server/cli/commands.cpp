// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "commands.h"

#include "arguments.h"
#include "common/helpers.h"
#include "helptext.h"

#include <algorithm>
#include <iostream>

using namespace mirelo::server;

namespace {

void complain(std::string_view message)
{
    std::cerr << "mirelo-server: " << message << '\n';
}

int runCommand(const Command &command, const std::vector<std::string> &words)
{
    try {
        const Arguments arguments(command, words);
        if (arguments.help()) {
            std::cout << commandHelp(command);
            return 0;
        }
        return command.run(arguments);
    } catch (const UsageError &error) {
        complain(error.what());
        std::cerr << "Try 'mirelo-server " << command.name << " --help'.\n";
        return 2;
    } catch (const std::exception &error) {
        complain(error.what());
        return 1;
    }
}

// The group's actions as "add, remove or list".
std::string actionsOf(std::string_view group)
{
    std::vector<std::string_view> actions;
    for (const Command *command : commands()) {
        if (groupOf(*command) == group)
            actions.push_back(command->name.substr(group.size() + 1));
    }
    std::string list;
    for (size_t i = 0; i < actions.size(); ++i)
        list += std::string(i == 0 ? "" : i + 1 == actions.size() ? " or " : ", ") + std::string(actions[i]);
    return list;
}

int refuse(std::string_view message, std::string_view tryWhat)
{
    complain(message);
    std::cerr << "Try 'mirelo-server " << tryWhat << "--help'.\n";
    return 2;
}

} // namespace

const std::vector<const Command *> &mirelo::server::commands()
{
    static const std::vector<const Command *> all{
        &serveCommand,      &productAddCommand,       &productRemoveCommand, &productListCommand, &surveyAddCommand,
        &surveyListCommand, &surveyDeactivateCommand, &exportCommand,        &purgeCommand,
    };
    return all;
}

std::string_view mirelo::server::groupOf(const Command &command)
{
    return command.name.substr(0, command.name.find(' '));
}

std::unique_ptr<Store> mirelo::server::openDatabase(const Arguments &arguments, Store::Access access)
{
    const Setting database = arguments.database();
    std::unique_ptr<Store> store = Store::open(database.value, access);
    if (arguments.command().writes)
        std::cerr << "mirelo-server: the database is " << displayedUrl(database.value) << " (" << database.origin
                  << ")\n";
    return store;
}

std::string mirelo::server::displayedUrl(std::string_view url)
{
    std::string shown(url);
    // postgresql://user:password@host/name?password=...
    const auto authority = shown.find("://");
    if (authority == std::string::npos)
        return shown;
    const auto authorityEnd = std::min(shown.find_first_of("/?", authority + 3), shown.size());
    const auto at = shown.rfind('@', authorityEnd);
    if (at != std::string::npos && at > authority) {
        const auto colon = shown.find(':', authority + 3);
        if (colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
    }
    const auto query = shown.find('?');
    for (auto start = query; start != std::string::npos; start = shown.find('&', start + 1)) {
        const auto end = std::min(shown.find('&', start + 1), shown.size());
        const std::string_view pair = std::string_view(shown).substr(start + 1, end - start - 1);
        if (startsWith(pair, "password=") || startsWith(pair, "sslpassword="))
            shown.replace(start + 1 + pair.find('=') + 1, pair.size() - pair.find('=') - 1, "***");
    }
    return shown;
}

int mirelo::server::runCommandLine(int argc, char **argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        std::cerr << programHelp();
        return 2;
    }
    if (words.front() == "--version") {
        std::cout << "mirelo-server " MIRELO_SERVER_VERSION "\n";
        return 0;
    }
    if (words.front() == "--help" || words.front() == "help") {
        if (words.size() == 1) {
            std::cout << programHelp();
            return 0;
        }
        // "help survey add" answers as "survey add --help" does.
        words.erase(words.begin());
        words.push_back("--help");
    }
    if (startsWith(words.front(), "-"))
        return refuse("the command comes first, as in 'mirelo-server serve " + words.front() + "'", "");
    const std::string &group = words.front();
    const auto inGroup = [&](const Command *command) { return groupOf(*command) == group; };
    const auto first = std::find_if(commands().begin(), commands().end(), inGroup);
    if (first == commands().end())
        return refuse("unknown command \"" + group + "\"", "");
    if ((*first)->name == group)
        return runCommand(**first, {words.begin() + 1, words.end()});

    // A command of actions, such as "product add": the action follows the command's name.
    if (words.size() < 2 || startsWith(words[1], "--")) {
        if (std::find(words.begin(), words.end(), "--help") != words.end()) {
            std::cout << groupHelp(group);
            return 0;
        }
        return refuse("missing " + actionsOf(group), group + " ");
    }
    const std::string name = group + " " + words[1];
    const auto command = std::find_if(commands().begin(), commands().end(),
                                      [&](const Command *candidate) { return candidate->name == name; });
    if (command == commands().end())
        return refuse("unknown action \"" + words[1] + "\"", group + " ");
    return runCommand(**command, {words.begin() + 2, words.end()});
}
