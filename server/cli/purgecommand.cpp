// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "common/helpers.h"
#include "store/store.h"

#include <iostream>

using namespace mirelo::server;

namespace {

// Takes no positional arguments. A missing --older-than is refused before the database is opened.
int run(const Arguments &arguments)
{
    arguments.expectPositional(0, "");
    const std::optional<int> days = arguments.number("older-than", 0);
    if (!days)
        throw UsageError("missing --older-than");

    // The age is counted in milliseconds and widened before multiplying: 30 days are
    // 2,592,000,000, more than a 32-bit int holds. With 0 days the limit is the current time.
    const std::int64_t removed =
        openDatabase(arguments)->purgeReportsBefore(currentTime() - std::int64_t(*days) * 24 * 60 * 60 * 1000);
    std::cout << removed << " reports deleted\n";
    return 0;
}

const std::vector<Option> options{
    {"older-than", "DAYS", "the age of the reports to delete, in days"},
};

} // namespace

// --older-than is required, so it stands in the operands and the usage shows it ahead of
// [OPTIONS].
const Command mirelo::server::purgeCommand{
    "purge",
    "--older-than DAYS",
    "delete old reports",
    "Deletes the reports of every product that arrived more than DAYS days ago, and prints how many were deleted.",
    options,
    run,
    true,
};
