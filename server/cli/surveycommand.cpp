// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "inputchecks.h"

#include <QtCore/QUuid>

#include <iostream>

using namespace mirelo::server;

namespace {

// One field of a list line, which can then hold no tab or line break of its own.
std::string listField(std::string_view text)
{
    // The backslash is escaped along with the separators, so that the output can be read back
    // without doubt: a real tab becomes \t, while a backslash followed by the letter t becomes
    // \\t.
    std::string field;
    for (const char c : text) {
        switch (c) {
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

// Checks every argument before it opens the database, so that a mistyped command fails without
// touching it.
int add(const Arguments &arguments)
{
    arguments.expectPositional(1, "the product identifier");
    Survey survey;
    survey.product = arguments.positional().front();
    checkProductId(survey.product);
    const std::optional<std::string> url = arguments.value("url");
    if (!url)
        throw UsageError("missing --url");
    checkSurveyUrl(*url);
    survey.url = *url;
    // Leaving --target out and giving it an empty value come to the same: the target stays empty
    // and checkTarget is not called.
    survey.target = arguments.value("target").value_or(std::string());
    if (!survey.target.empty())
        checkTarget(survey.target);
    const std::optional<std::string> uuid = arguments.value("uuid");
    // A given uuid is taken as surveyUuid returns it, and deactivate passes its argument through
    // the same function, so both commands must go on using one form. A generated uuid is written
    // without the braces that QUuid adds by default.
    survey.uuid = uuid ? surveyUuid(*uuid) : QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();

    const auto store = openDatabase(arguments);
    // Asked first, so that an unknown product gets its own message and a false from addSurvey can
    // be reported as a uuid already taken.
    if (!store->hasProduct(survey.product))
        throw std::runtime_error("there is no product " + survey.product);
    if (!store->addSurvey(survey))
        throw std::runtime_error("a survey with the uuid " + survey.uuid + " exists already");
    // Printed only once the survey is stored; a generated uuid is shown here for use with
    // deactivate.
    std::cout << survey.uuid << '\n';
    return 0;
}

// A product without surveys prints nothing and succeeds, whereas an unknown product is an error.
int list(const Arguments &arguments)
{
    arguments.expectPositional(1, "the product identifier");
    const std::string &product = arguments.positional().front();
    const auto store = openDatabase(arguments, Store::Access::ReadOnly);
    if (!store->hasProduct(product))
        throw std::runtime_error("there is no product " + product);
    for (const Survey &survey : store->surveys(product))
        std::cout << survey.uuid << '\t' << (survey.active ? "active" : "inactive") << '\t' << listField(survey.url)
                  << '\t' << listField(survey.target) << '\n';
    return 0;
}

int deactivate(const Arguments &arguments)
{
    arguments.expectPositional(1, "the survey's uuid");
    const std::string uuid = surveyUuid(arguments.positional().front());
    // The opened database is a temporary, released as soon as the condition has been evaluated and
    // so before the throw.
    if (!openDatabase(arguments)->deactivateSurvey(uuid))
        throw std::runtime_error("there is no survey " + uuid);
    return 0;
}

// Must stay above surveyAddCommand: objects in one source file are initialized in the order of
// their definition, and the command's initializer uses this one.
const std::vector<Option> addOptions{
    {"url", "URL", "where users take the survey (http or https)"},
    {"uuid", "UUID", "the survey's identity (default: a new one)"},
    {"target", "EXPR",
     "the installations to ask, such as 'usageTime.value > 3600' (default: every installation); it must parse as "
     "a target expression"},
};

} // namespace

const Command mirelo::server::surveyAddCommand{
    "survey add",
    "PRODUCT --url URL",
    "offer a survey to a product's users; prints its uuid",
    "Adds a survey that the product's reports are answered with, and prints its uuid.",
    addOptions,
    add,
    true,
};

// The help text describes the line format that list and listField produce, so a change to the
// fields or escapes must be made in both places.
const Command mirelo::server::surveyListCommand{
    "survey list",
    "PRODUCT",
    "list a product's surveys",
    "Lists a product's surveys, active and inactive, oldest first. Reads only: creates no database.\n\n"
    "The fields (uuid, state, url and target) are separated by tabs; a backslash, tab, line feed or carriage "
    "return within a field is written \\\\, \\t, \\n or \\r, so that every survey is one line.",
    noOptions,
    list,
};

const Command mirelo::server::surveyDeactivateCommand{
    "survey deactivate", "UUID", "stop offering a survey", "Stops offering a survey.", noOptions, deactivate, true,
};
