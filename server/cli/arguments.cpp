// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"

#include "common/helpers.h"
#include "store/store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

using namespace mirelo::server;

Arguments::Arguments(const std::vector<std::string> &given, const std::vector<KnownOption> &options)
{
    std::vector<KnownOption> known = options;
    known.push_back({"help", false});
    known.push_back({"database", true});
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string &word = given[i];
        if (word.size() < 3 || !startsWith(word, "--")) {
            words.push_back(word);
            continue;
        }
        const auto equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const auto option =
            std::find_if(known.begin(), known.end(), [&](const KnownOption &o) { return o.name == name; });
        if (option == known.end())
            throw UsageError("unknown option --" + name);
        if (!option->takesValue) {
            if (equals != std::string::npos)
                throw UsageError("--" + name + " takes no value");
            values[name];
        } else if (equals != std::string::npos) {
            values[name] = word.substr(equals + 1);
        } else if (i + 1 < given.size()) {
            values[name] = given[++i];
        } else {
            throw UsageError("--" + name + " needs a value");
        }
    }
}

std::optional<std::string> Arguments::value(std::string_view name) const
{
    const auto found = values.find(std::string(name));
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

void Arguments::expectPositional(size_t count, std::string_view what) const
{
    if (words.size() < count)
        throw UsageError("missing " + std::string(what));
    if (words.size() > count)
        throw UsageError("unexpected argument \"" + words[count] + "\"");
}

std::optional<int> Arguments::number(std::string_view name, int minimum) const
{
    const std::optional<std::string> text = value(name);
    if (!text)
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size() || number < minimum)
        throw UsageError("--" + std::string(name) + " needs a whole number of at least " + std::to_string(minimum));
    return number;
}

std::string Arguments::databaseUrl() const
{
    if (const std::optional<std::string> given = value("database"))
        return *given;
    if (const char *environment = std::getenv("MIRELO_DATABASE"); environment && *environment)
        return environment;
    return Store::defaultUrl();
}
