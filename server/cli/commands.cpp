// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "commands.h"

#include "arguments.h"
#include "helpers.h"
#include "store/database.h"

#include <cstdio>
#include <iostream>

using namespace mirelo::server;

namespace {

constexpr std::string_view programHelp =
    "Usage: mirelo-server COMMAND [OPTIONS]\n"
    "\n"
    "Receives and stores the reports of applications using Mirelo and offers their surveys.\n"
    "\n"
    "Commands:\n"
    "  serve                       answer the applications and the dashboard\n"
    "  product add|remove|list     manage the products whose reports are accepted\n"
    "  survey add|list|deactivate  manage the surveys offered to a product's users\n"
    "  export PRODUCT              write a product's reports to standard output\n"
    "  purge --older-than DAYS     delete old reports\n"
    "\n"
    "Run 'mirelo-server COMMAND --help' for a command's options.\n";

struct Command
{
    std::string_view name;
    int (*run)(const std::vector<std::string> &words);
};

constexpr Command commands[] = {
    {"serve", serveCommand},   {"product", productCommand}, {"survey", surveyCommand},
    {"export", exportCommand}, {"purge", purgeCommand},
};

void complain(std::string_view message)
{
    std::cerr << "mirelo-server: " << message << '\n';
}

} // namespace

int mirelo::server::printHelp(std::string_view text)
{
    std::cout << text;
    return 0;
}

int mirelo::server::runCommandLine(int argc, char **argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        std::cerr << programHelp;
        return 2;
    }
    if (words.front() == "--help" || words.front() == "help")
        return printHelp(programHelp);
    if (startsWith(words.front(), "-")) {
        complain("the command comes first, as in 'mirelo-server serve " + words.front() + "'");
        std::cerr << "Try 'mirelo-server --help'.\n";
        return 2;
    }
    for (const Command &command : commands) {
        if (words.front() != command.name)
            continue;
        try {
            return command.run({words.begin() + 1, words.end()});
        } catch (const UsageError &error) {
            complain(error.what());
            std::cerr << "Try 'mirelo-server " << command.name << " --help'.\n";
            return 2;
        } catch (const std::exception &error) {
            complain(error.what());
            return 1;
        }
    }
    complain("unknown command \"" + words.front() + "\"");
    std::cerr << "Try 'mirelo-server --help'.\n";
    return 2;
}
