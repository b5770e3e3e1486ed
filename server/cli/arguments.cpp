// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"

#include "command.h"
#include "common/helpers.h"
#include "configuration.h"
#include "store/store.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

using namespace mirelo::server;

namespace {

const Option *find(const std::vector<Option> &options, std::string_view name)
{
    const auto found =
        std::find_if(options.begin(), options.end(), [&](const Option &option) { return option.name == name; });
    return found == options.end() ? nullptr : &*found;
}

} // namespace

Arguments::Arguments(const Command &command, const std::vector<std::string> &commandLine)
    : of(command)
    , given(commandLine)
{
    const auto known = [&](std::string_view name) {
        const Option *option = find(command.options, name);
        return option ? option : find(commonOptions(), name);
    };
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string &word = given[i];
        if (word.size() < 3 || !startsWith(word, "--")) {
            words.push_back(word);
            continue;
        }
        const auto equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const Option *option = known(name);
        if (!option)
            throw UsageError("unknown option --" + name);
        const std::string origin = "--" + name;
        if (option->isSwitch())
            values[name] = {equals == std::string::npos ? "true" : word.substr(equals + 1), origin};
        else if (equals != std::string::npos)
            values[name] = {word.substr(equals + 1), origin};
        else if (i + 1 < given.size())
            values[name] = {given[++i], origin};
        else
            throw UsageError(origin + " needs a value");
    }
    helpAsked = values.count("help") != 0;
    if (helpAsked)
        return;

    const std::optional<std::string> file = value("config");
    configuration = Configuration::locate(file, std::getenv("MIRELO_CONFIG"));
    const std::optional<Configuration> configured =
        configuration.empty() ? std::nullopt : std::optional<Configuration>(Configuration(configuration));
    for (const auto *options : {&command.options, &commonOptions()}) {
        for (const Option &option : *options) {
            if (!option.isSetting() || values.count(std::string(option.name)))
                continue;
            const std::string variable = environmentName(option.name);
            if (const char *environment = std::getenv(variable.c_str()); environment && *environment)
                values[std::string(option.name)] = {environment, variable};
            else if (configured)
                if (std::optional<Setting> setting = configured->setting(option.name))
                    values[std::string(option.name)] = std::move(*setting);
        }
    }
}

std::optional<Setting> Arguments::setting(std::string_view name) const
{
    const auto found = values.find(name);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> Arguments::value(std::string_view name) const
{
    std::optional<Setting> found = setting(name);
    if (!found)
        return std::nullopt;
    return std::move(found->value);
}

bool Arguments::isOn(std::string_view name) const
{
    const std::optional<Setting> found = setting(name);
    return found && truth(*found);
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
    const std::optional<Setting> found = setting(name);
    if (!found)
        return std::nullopt;
    return wholeNumber(*found, minimum);
}

Setting Arguments::database() const
{
    if (std::optional<Setting> named = setting("database"))
        return *named;
    return {Store::defaultUrl(), "the default"};
}

int mirelo::server::wholeNumber(const Setting &setting, int minimum)
{
    const std::string &text = setting.value;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < minimum)
        throw UsageError(setting.origin + " needs a whole number of at least " + std::to_string(minimum));
    return number;
}

bool mirelo::server::truth(const Setting &setting)
{
    if (setting.value == "true")
        return true;
    if (setting.value == "false")
        return false;
    throw UsageError(setting.origin + " is true or false");
}
