// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "token.h"

#include <fstream>
#include <stdexcept>

std::string mirelo::server::readTokenFile(const std::string &path)
{
    std::ifstream file(path);
    std::string line;
    // An empty file opens but fails at getline, so it is reported as unreadable, while a first
    // line of white space alone passes here and is caught below.
    if (!file || !std::getline(file, line))
        throw std::runtime_error("cannot read the token file " + path);
    const char *space = " \t\r\n";
    const auto first = line.find_first_not_of(space);
    if (first == std::string::npos)
        throw std::runtime_error("the token file " + path + " holds no token");
    // The length counts both ends: for "  abc " the first character kept is at 2 and the last at
    // 4, giving 4 - 2 + 1 = 3.
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

bool mirelo::server::sameToken(std::string_view given, std::string_view expected)
{
    // Every byte of the expected token is looked at, whatever the given one holds.
    unsigned char difference = given.size() == expected.size() ? 0 : 1;
    // Positions past the end of the given token compare as 0. That cannot make a shorter token
    // match, as the differing sizes have already set a bit that |= never clears.
    for (size_t i = 0; i < expected.size(); ++i) {
        const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= other ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

mirelo::server::AccessToken::AccessToken(std::optional<std::string> initial)
{
    replace(std::move(initial));
}

std::shared_ptr<const std::string> mirelo::server::AccessToken::current() const
{
    const std::lock_guard lock(mutex);
    return token;
}

bool mirelo::server::AccessToken::replace(std::optional<std::string> next)
{
    auto fresh = next ? std::make_shared<const std::string>(std::move(*next)) : nullptr;
    const std::lock_guard lock(mutex);
    // The texts are compared only when both tokens exist, so going from none to none counts as
    // unchanged.
    const bool changed = bool(fresh) != bool(token) || (fresh && *fresh != *token);
    token = std::move(fresh);
    return changed;
}
