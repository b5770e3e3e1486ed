// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "inputchecks.h"

#include <iostream>
#include <unistd.h>

using namespace mirelo::server;

namespace {

// Gives "1 report", but "0 reports" and "2 reports"; the thing must be a word that takes a plain
// "s".
std::string counted(std::int64_t count, std::string_view thing)
{
    return std::to_string(count) + " " + std::string(thing) + (count == 1 ? "" : "s");
}

// Whether the user at the terminal says yes to \a question.
bool confirmed(const std::string &question)
{
    // Asked on standard error, so that standard output carries nothing but the result.
    std::cerr << question << " [y/N] " << std::flush;
    std::string answer;
    // At the end of the input the answer stays empty, which counts as no.
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

// The count of arguments is checked before front(), which needs one to be there, and the
// identifier before the database is opened. Failures leave as exceptions, so the return value is
// 0.
int add(const Arguments &arguments)
{
    arguments.expectPositional(1, "the product identifier");
    const std::string &id = arguments.positional().front();
    checkProductId(id);
    if (!openDatabase(arguments)->addProduct(id))
        throw std::runtime_error("the product " + id + " exists already");
    return 0;
}

// Refuses what it can before opening the database: first the arguments, then a missing --yes
// without a terminal. The question comes only once the product is known to exist.
int remove(const Arguments &arguments)
{
    arguments.expectPositional(1, "the product identifier");
    const std::string &id = arguments.positional().front();
    checkProductId(id);
    const bool asked = !arguments.isOn("yes");
    // Nobody is there to answer the question a script would meet.
    if (asked && !::isatty(STDIN_FILENO))
        throw UsageError("product remove deletes every report of the product: confirm with --yes");
    const auto store = openDatabase(arguments);
    if (!store->hasProduct(id))
        throw std::runtime_error("there is no product " + id);
    if (asked
        && !confirmed("Remove the product " + id + " with its " + counted(store->reportCount(id), "report") + " and "
                      + counted(std::int64_t(store->surveys(id).size()), "survey") + "?")) {
        // A refusal is no error to throw, but it still ends with 1, so that a caller can tell it
        // from a removal.
        std::cerr << "mirelo-server: nothing was removed\n";
        return 1;
    }
    // The product can have gone while the question waited for its answer, so the result is checked
    // again. The numbers printed below come from the removal itself and may differ from those in
    // the question.
    const std::optional<RemovedProduct> removed = store->removeProduct(id);
    if (!removed)
        throw std::runtime_error("there is no product " + id);
    std::cout << "removed the product " << id << " with " << counted(removed->reports, "report") << " and "
              << counted(removed->surveys, "survey") << '\n';
    return 0;
}

// Opens the store read-only, unlike add and remove. Without products it prints nothing and still
// succeeds.
int list(const Arguments &arguments)
{
    arguments.expectPositional(0, "");
    for (const std::string &id : openDatabase(arguments, Store::Access::ReadOnly)->products())
        std::cout << id << '\n';
    return 0;
}

// The name has to match the one that remove() asks isOn() for; the empty placeholder makes it a
// switch.
const std::vector<Option> removeOptions{
    {"yes", {}, "remove without asking; needed where standard input is no terminal"},
};

} // namespace

// The name is the group, one space and the action; groupHelp() relies on that to show just "add"
// with its operand.
const Command mirelo::server::productAddCommand{
    "product add",
    "ID",
    "accept the reports of a product from now on",
    "Adds a product, whose reports are accepted from then on. ID is 1 to 255 characters of UTF-8 without spaces, "
    "control characters and \"/\", such as org.example.editor.",
    noOptions,
    add,
    true,
};

const Command mirelo::server::productRemoveCommand{
    "product remove",
    "ID",
    "delete a product with its reports and surveys",
    "Removes a product with all its reports and surveys, and prints how many of each it removed. On a terminal "
    "it first asks, naming how many there are; elsewhere it needs --yes.",
    removeOptions,
    remove,
    true,
};

const Command mirelo::server::productListCommand{
    "product list", {},   "list the products", "Lists the products, one a line. Reads only: creates no database.",
    noOptions,      list,
};
