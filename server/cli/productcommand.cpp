// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "inputchecks.h"
#include "store/store.h"

#include <iostream>

using namespace mirelo::server;

namespace {

// Adds, removes and lists the products that the store knows. The first positional word picks the
// action, and a request for help is answered before anything else is checked. Listing opens the
// store for reading only, while adding and removing share one path that checks the identifier
// before it opens the store for writing. The store answers false when there was nothing to add or
// remove, which becomes an error here.
const std::string addHelp = std::string("Usage: mirelo-server product add ID\n"
                                        "\n"
                                        "Adds a product, whose reports are accepted from then on. ID is 1 to 255\n"
                                        "characters of UTF-8 without spaces, control characters and \"/\", such as\n"
                                        "org.example.editor.\n"
                                        "\n"
                                        "Options:\n")
                            + std::string(databaseHelp);

const std::string removeHelp = std::string("Usage: mirelo-server product remove ID\n"
                                           "\n"
                                           "Removes a product with all its reports and surveys.\n"
                                           "\n"
                                           "Options:\n")
                               + std::string(databaseHelp);

const std::string listHelp = std::string("Usage: mirelo-server product list\n"
                                         "\n"
                                         "Lists the products, one a line. Reads only: creates no database.\n"
                                         "\n"
                                         "Options:\n")
                             + std::string(databaseHelp);

// Shown for --help when the action is missing or is none of the three, so "product other --help"
// prints this and succeeds.
const std::string help =
    std::string("Usage: mirelo-server product add ID\n"
                "       mirelo-server product remove ID\n"
                "       mirelo-server product list\n"
                "\n"
                "Adds a product, whose reports are accepted from then on; removes one with all its\n"
                "reports and surveys; or lists the products, one a line.\n"
                "\n"
                "Options:\n")
    + std::string(databaseHelp);

} // namespace

int mirelo::server::productCommand(const std::vector<std::string> &words)
{
    const Arguments arguments(words, {});
    const std::vector<std::string> &positional = arguments.positional();
    const std::string action = positional.empty() ? std::string() : positional.front();
    // Precedes the count of the words, so that "product add --help" works without an identifier.
    if (arguments.help())
        return printHelp(action == "add"      ? addHelp
                         : action == "remove" ? removeHelp
                         : action == "list"   ? listHelp
                                              : help);

    if (action == "list") {
        // The action is itself a positional word, so list expects one in all, and add and remove
        // expect two.
        arguments.expectPositional(1, "");
        // What open() answers is a temporary, which before C++23 is gone by the time the loop's
        // body runs. The loop therefore relies on products() answering a list of its own and not a
        // reference into the store.
        for (const std::string &id : Store::open(arguments.databaseUrl(), Store::Access::ReadOnly)->products())
            std::cout << id << '\n';
        return 0;
    }
    if (action == "add" || action == "remove") {
        arguments.expectPositional(2, "the product identifier");
        const std::string &id = positional[1];
        // Comes before the store is opened, since opening it for writing may create the database,
        // which a mistyped identifier should not cause.
        checkProductId(id);
        const auto store = Store::open(arguments.databaseUrl());
        // The action is tested first in both conditions, so just one of addProduct() and
        // removeProduct() runs.
        if (action == "add" && !store->addProduct(id))
            throw std::runtime_error("the product " + id + " exists already");
        if (action == "remove" && !store->removeProduct(id))
            throw std::runtime_error("there is no product " + id);
        return 0;
    }
    throw UsageError(action.empty() ? "missing add, remove or list" : "unknown action \"" + action + "\"");
}
