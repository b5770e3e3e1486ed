// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "common/helpers.h"
#include "store/store.h"

#include <iostream>

using namespace mirelo::server;

namespace {

const std::string help =
    std::string("Usage: mirelo-server purge --older-than DAYS\n"
                "\n"
                "Deletes the reports of every product that arrived more than DAYS days ago, and prints\n"
                "how many were deleted.\n"
                "\n"
                "Options:\n"
                "  --older-than DAYS  the age of the reports to delete, in days\n")
    + std::string(databaseHelp);

} // namespace

int mirelo::server::purgeCommand(const std::vector<std::string> &words)
{
    const Arguments arguments(words, {{"older-than", true}});
    if (arguments.help())
        return printHelp(help);
    arguments.expectPositional(0, "");
    const std::optional<int> days = arguments.number("older-than", 0);
    if (!days)
        throw UsageError("missing --older-than");

    const std::int64_t removed = Store::open(arguments.databaseUrl())
                                     ->purgeReportsBefore(currentTime() - std::int64_t(*days) * 24 * 60 * 60 * 1000);
    std::cout << removed << " reports deleted\n";
    return 0;
}
