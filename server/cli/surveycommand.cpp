// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "inputchecks.h"
#include "store/store.h"

#include <QtCore/QUuid>

#include <iostream>

using namespace mirelo::server;

namespace {

// Adds, lists and deactivates the surveys of products. The first positional word picks one of
// three functions, which share the parsed arguments and open the store themselves, for reading
// only when listing. What was typed is checked before the store is opened, and uuids are brought
// to one form, so that the same survey is found however its uuid was written. The help texts are
// joined from shared pieces when the program starts, in the order they stand here, so a piece has
// to be defined above the texts that use it.
const std::string addOptions = "  --url URL        where users take the survey (http or https)\n"
                               "  --uuid UUID      the survey's identity (default: a new one)\n"
                               "  --target EXPR    the installations to ask, such as 'usageTime.value > 3600'\n"
                               "                   (default: every installation)\n";

// Describes what list() and listField() write, so a change to either has to be made here too.
const std::string listDescription =
    "The fields (uuid, state, url and target) are separated by tabs; a backslash, tab,\n"
    "line feed or carriage return within a field is written \\\\, \\t, \\n or \\r, so that\n"
    "every survey is one line.\n";

const std::string addHelp = "Usage: mirelo-server survey add PRODUCT --url URL [--uuid UUID] [--target EXPR]\n"
                            "\n"
                            "Adds a survey that the product's reports are answered with, and prints its uuid.\n"
                            "\n"
                            "Options:\n"
                            + addOptions + std::string(databaseHelp);

const std::string listHelp = "Usage: mirelo-server survey list PRODUCT\n"
                             "\n"
                             "Lists a product's surveys, active and inactive, oldest first. Reads only:\n"
                             "creates no database.\n"
                             "\n"
                             + listDescription + "\nOptions:\n" + std::string(databaseHelp);

const std::string deactivateHelp = "Usage: mirelo-server survey deactivate UUID\n"
                                   "\n"
                                   "Stops offering a survey.\n"
                                   "\n"
                                   "Options:\n"
                                   + std::string(databaseHelp);

const std::string help = "Usage: mirelo-server survey add PRODUCT --url URL [--uuid UUID] [--target EXPR]\n"
                         "       mirelo-server survey list PRODUCT\n"
                         "       mirelo-server survey deactivate UUID\n"
                         "\n"
                         "Adds a survey that the product's reports are answered with, and prints its uuid;\n"
                         "lists a product's surveys, one a line; or stops offering a survey.\n"
                         "\n"
                         + listDescription + "\nOptions:\n" + addOptions + std::string(databaseHelp);

// One field of a list line, which can then hold no tab or line break of its own.
std::string listField(std::string_view text)
{
    std::string field;
    for (const char c : text) {
        switch (c) {
        // The backslash is escaped as well, or a real tab and a typed backslash followed by "t"
        // would come out the same and a reader could not restore the field.
        case '\\':
            field += "\\\\";
            break;
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        default:
            field += c;
        }
    }
    return field;
}

// Checks everything typed before it opens the store, which may create the database. The uuid is
// printed once the survey is stored, so output means success and a script can keep it for
// deactivate.
int add(const Arguments &arguments)
{
    arguments.expectPositional(2, "the product identifier");
    Survey survey;
    // Position 0 holds the action, so the identifier is at 1.
    survey.product = arguments.positional()[1];
    checkProductId(survey.product);
    const std::optional<std::string> url = arguments.value("url");
    if (!url)
        throw UsageError("missing --url");
    checkSurveyUrl(*url);
    survey.url = *url;
    survey.target = arguments.value("target").value_or(std::string());
    // An empty target stands for every installation and is not given to the parser.
    if (!survey.target.empty())
        checkTarget(survey.target);
    const std::optional<std::string> uuid = arguments.value("uuid");
    // A given uuid is stored in lower case without braces, the same form that a new one gets, so
    // "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}" clashes with its plain spelling as a duplicate.
    survey.uuid = uuid ? surveyUuid(*uuid) : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();

    const auto store = Store::open(arguments.databaseUrl());
    // Asked first, so that an unknown product gets a message of its own and a refusal by
    // addSurvey() can be reported as a uuid already taken.
    if (!store->hasProduct(survey.product))
        throw std::runtime_error("there is no product " + survey.product);
    if (!store->addSurvey(survey))
        throw std::runtime_error("a survey with the uuid " + survey.uuid + " exists already");
    std::cout << survey.uuid << '\n';
    return 0;
}

int list(const Arguments &arguments)
{
    arguments.expectPositional(2, "the product identifier");
    const std::string &product = arguments.positional()[1];
    const auto store = Store::open(arguments.databaseUrl(), Store::Access::ReadOnly);
    if (!store->hasProduct(product))
        throw std::runtime_error("there is no product " + product);
    // Only the url and the target are escaped, as they are free text. A survey without a target
    // ends its line with a tab, so the number of fields stays four.
    for (const Survey &survey : store->surveys(product))
        std::cout << survey.uuid << '\t' << (survey.active ? "active" : "inactive") << '\t' << listField(survey.url)
                  << '\t' << listField(survey.target) << '\n';
    return 0;
}

int deactivate(const Arguments &arguments)
{
    arguments.expectPositional(2, "the survey's uuid");
    // Brought to the form that add() stores, or a uuid typed with braces or capitals might not be
    // found.
    const std::string uuid = surveyUuid(arguments.positional()[1]);
    if (!Store::open(arguments.databaseUrl())->deactivateSurvey(uuid))
        throw std::runtime_error("there is no survey " + uuid);
    return 0;
}

} // namespace

int mirelo::server::surveyCommand(const std::vector<std::string> &words)
{
    const Arguments arguments(words, {{"url", true}, {"uuid", true}, {"target", true}});
    const std::string action = arguments.positional().empty() ? std::string() : arguments.positional().front();
    // Answered before the checks below, so help is shown even with options or words that they
    // would refuse.
    if (arguments.help())
        return printHelp(action == "add"          ? addHelp
                         : action == "list"       ? listHelp
                         : action == "deactivate" ? deactivateHelp
                                                  : help);
    // The three options are declared for the whole command, so without this test list and
    // deactivate would accept them and silently do nothing with them.
    if (action != "add" && (arguments.has("url") || arguments.has("uuid") || arguments.has("target")))
        throw UsageError("--url, --uuid and --target belong to survey add");
    if (action == "add")
        return add(arguments);
    if (action == "list")
        return list(arguments);
    if (action == "deactivate")
        return deactivate(arguments);
    throw UsageError(action.empty() ? "missing add, list or deactivate" : "unknown action \"" + action + "\"");
}
