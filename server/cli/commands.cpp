// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "commands.h"

#include "arguments.h"
#include "common/helpers.h"
#include "store/database.h"

#include <cstdio>
#include <iostream>

using namespace mirelo::server;

namespace {

// Laid out in sections, which help2man turns into those of the manual page.
constexpr std::string_view programHelp =
    "Usage: mirelo-server COMMAND [OPTIONS]\n"
    "  or:  mirelo-server help COMMAND\n"
    "  or:  mirelo-server --version\n"
    "\n"
    "Receives and stores the reports of applications using Mirelo, and offers their surveys.\n"
    "\n"
    "Commands:\n"
    "  serve                         answer the applications and the dashboard\n"
    "  product add ID                accept the reports of a product from now on\n"
    "  product remove ID             delete a product with its reports and surveys\n"
    "  product list                  list the products\n"
    "  survey add PRODUCT --url URL  offer a survey to a product's users; prints its uuid\n"
    "  survey list PRODUCT           list a product's surveys\n"
    "  survey deactivate UUID        stop offering a survey\n"
    "  export PRODUCT                write a product's reports to standard output\n"
    "  purge --older-than DAYS       delete old reports\n"
    "\n"
    "The commands product list, survey list and export only read: they never create a\n"
    "database or its directory, and work on a read-only copy such as a backup. Run\n"
    "'mirelo-server COMMAND --help' for a command's own options.\n"
    "\n"
    "Options:\n"
    "  --database URL  the database, sqlite:///path/to/file.db or\n"
    "                  postgresql://user@host:port/name; every command takes it\n"
    "  --help          show this help, or a command's with a command\n"
    "  --version       show the version\n"
    "\n"
    "Environment:\n"
    "  MIRELO_DATABASE  the database of every command run without --database\n"
    "\n"
    "Files:\n"
    "When neither --database nor MIRELO_DATABASE names one, the database is the file\n"
    "$XDG_DATA_HOME/mirelo-server/reports.db (~/.local/share/mirelo-server/reports.db).\n";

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

int runCommand(const Command &command, const std::vector<std::string> &words)
{
    try {
        return command.run(words);
    } catch (const UsageError &error) {
        complain(error.what());
        std::cerr << "Try 'mirelo-server " << command.name << " --help'.\n";
        return 2;
    } catch (const std::exception &error) {
        complain(error.what());
        return 1;
    }
}

} // namespace

int mirelo::server::printHelp(std::string_view text)
{
    std::cout << text;
    return 0;
}

int mirelo::server::runCommandLine(int argc, char **argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        std::cerr << programHelp;
        return 2;
    }
    if (words.front() == "--version") {
        std::cout << "mirelo-server " MIRELO_SERVER_VERSION "\n";
        return 0;
    }
    if (words.front() == "--help" || words.front() == "help") {
        if (words.size() == 1)
            return printHelp(programHelp);
        // "help survey add" answers as "survey add --help" does.
        words.erase(words.begin());
        words.push_back("--help");
    }
    if (startsWith(words.front(), "-")) {
        complain("the command comes first, as in 'mirelo-server serve " + words.front() + "'");
        std::cerr << "Try 'mirelo-server --help'.\n";
        return 2;
    }
    for (const Command &command : commands) {
        if (words.front() == command.name)
            return runCommand(command, {words.begin() + 1, words.end()});
    }
    complain("unknown command \"" + words.front() + "\"");
    std::cerr << "Try 'mirelo-server --help'.\n";
    return 2;
}
