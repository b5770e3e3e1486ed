// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "helptext.h"

#include "command.h"

#include <vector>

using namespace mirelo::server;

namespace {

// Where an option's help starts in its line.
constexpr std::size_t helpColumn = 24;

// The left side of an option's entry: "--threads N" for one that takes a value, just "--help" for
// a switch, whose placeholder is empty.
std::string optionTerm(const Option &option)
{
    std::string term = "--" + std::string(option.name);
    if (!option.isSwitch())
        term += " " + std::string(option.value);
    return term;
}

// Each entry's term, and its text beside it from the column on, or below it when the term is longer.
std::string definitionList(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::string list;
    const std::string indent(helpColumn, ' ');
    for (const auto &[term, text] : entries) {
        // Every line comes back indented by the full 24 spaces, the first one too, so a short term
        // can be written over that indent without moving the text.
        std::string body = wrapped(text, indent);
        const std::string head = "  " + term;
        // Two spaces must stay between term and text. "  --accept-any-product" has 22 characters
        // and just fits before column 24; "  --writer-queue-reports N" has 26 and gets a line of
        // its own.
        if (head.size() + 2 <= helpColumn)
            body.replace(0, head.size(), head);
        else
            body = head + "\n" + body;
        list += body;
    }
    return list;
}

std::string optionList(const std::vector<Option> &options)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Option &option : options)
        entries.emplace_back(optionTerm(option), optionHelp(option));
    return definitionList(entries);
}

// For "product add" this gives "mirelo-server product add ID [OPTIONS]". The callers put "Usage: "
// or its indent in front.
std::string usageOf(const Command &command)
{
    std::string usage = "mirelo-server " + std::string(command.name);
    if (!command.operands.empty())
        usage += " " + std::string(command.operands);
    return usage + " [OPTIONS]";
}

} // namespace

// Collects words in a line and writes it out when the next word does not fit, at a paragraph break
// and at the end. Runs of spaces and single newlines in the text count as one gap, and an empty
// text gives an empty result.
std::string mirelo::server::wrapped(std::string_view text, std::string_view lead, std::size_t width)
{
    std::string result;
    std::string line;
    const auto endLine = [&] {
        if (!line.empty())
            result += std::string(lead) + line + "\n";
        line.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        // This has to come before the test for blanks below, which would skip both newlines one by
        // one and so join the paragraphs.
        if (text.compare(at, 2, "\n\n") == 0) {
            endLine();
            // The separating line gets the lead without its trailing spaces: "# " becomes "#". For
            // a lead that is empty or all spaces the search gives npos, and npos + 1 is 0, so the
            // line is empty.
            result += std::string(lead.substr(0, lead.find_last_not_of(' ') + 1)) + "\n";
            at += 2;
            continue;
        }
        if (text[at] == ' ' || text[at] == '\n') {
            ++at;
            continue;
        }
        // No separator follows the last word; the search then gives npos, which the minimum turns
        // into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        // The 1 is the space before the word. With a lead of 24 and a width of 80, 56 columns
        // remain for the text. A longer word is not split: it stands alone and runs past the
        // width.
        if (!line.empty() && lead.size() + line.size() + 1 + word.size() > width)
            endLine();
        line += (line.empty() ? "" : " ") + std::string(word);
        at = end;
    }
    endLine();
    return result;
}

// Shared by the help and the manual page. The suffix continues the sentence, so an option's help
// must not end in a full stop.
std::string mirelo::server::optionHelp(const Option &option)
{
    return option.live ? std::string(option.help) + "; a reload takes it over" : std::string(option.help);
}

std::string mirelo::server::programHelp()
{
    std::string help = "Usage: mirelo-server COMMAND [OPTIONS]\n"
                       "  or:  mirelo-server help COMMAND\n"
                       "  or:  mirelo-server --version\n\n"
                       + wrapped(programPurpose) + "\nCommands:\n";
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Command *command : commands()) {
        std::string term(command->name);
        if (!command->operands.empty())
            term += " " + std::string(command->operands);
        entries.emplace_back(term, command->summary);
    }
    // --version is given without a command and so is not among commonOptions(); it is added here
    // as a list of its own, which lines up because the column is fixed.
    help += definitionList(entries) + "\n" + wrapped(readOnlyCommands) + "\n"
            + wrapped("Run 'mirelo-server COMMAND --help' for a command's own options, and 'man mirelo-server' "
                      "for all of them.")
            + "\nOptions of every command:\n" + optionList(commonOptions())
            + definitionList({{"--version", "show the version"}}) + "\nConfiguration:\n" + wrapped(configurationRules)
            + "\n" + wrapped(defaultDatabase);
    return help;
}

std::string mirelo::server::commandHelp(const Command &command)
{
    // The command's own options and the common ones follow each other without an empty line and
    // read as one list. For a command with noOptions the first part is empty.
    std::string help = "Usage: " + usageOf(command) + "\n\n" + wrapped(command.description) + "\nOptions:\n"
                       + optionList(command.options) + optionList(commonOptions()) + "\n"
                       + wrapped("The settings (--database, and every option of serve) may also come from their "
                                 "variables, such as MIRELO_DATABASE, or from the configuration file: an option "
                                 "overrides its variable, which overrides the file. See 'mirelo-server --help'.");
    return help;
}

std::string mirelo::server::groupHelp(std::string_view group)
{
    std::string usage;
    std::string summaries;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Command *command : commands()) {
        if (groupOf(*command) != group)
            continue;
        // Both prefixes are seven characters wide, so the usages stand under each other.
        usage += (usage.empty() ? "Usage: " : "       ") + usageOf(*command) + "\n";
        // Cuts off the group and the one character after it: "product add" in the group "product"
        // leaves "add". The name must go on past the group, since substr() throws when it starts
        // beyond the end.
        std::string term(command->name.substr(group.size() + 1));
        if (!command->operands.empty())
            term += " " + std::string(command->operands);
        entries.emplace_back(term, command->summary);
    }
    return usage + "\nActions:\n" + definitionList(entries) + "\n"
           + wrapped("Run 'mirelo-server " + std::string(group) + " ACTION --help' for an action's own options.");
}
