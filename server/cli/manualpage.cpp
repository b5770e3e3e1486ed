// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "manualpage.h"

#include "command.h"
#include "configuration.h"
#include "helptext.h"

using namespace mirelo::server;

namespace {

// Each paragraph of \a text on a line of its own, which roff fills.
std::string paragraphs(std::string_view text)
{
    std::string page;
    while (!text.empty()) {
        // Without a further break this is npos, and substr() then takes all that is left.
        const auto end = text.find("\n\n");
        std::string paragraph(text.substr(0, end));
        // Joining the lines matters for more than the filling: roffText() protects only the start
        // of its text, so a later line beginning with a dot would be read as a request.
        for (char &c : paragraph)
            c = c == '\n' ? ' ' : c;
        // .PP goes between paragraphs only. A caller that puts this text after other text writes
        // the first .PP itself.
        page += (page.empty() ? "" : ".PP\n") + roffText(paragraph) + "\n";
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
    }
    return page;
}

// One tagged paragraph: .TP takes the line after it as the tag and indents the text that follows.
// With a value, .BI sets the term bold and the value italic; it joins its arguments without a gap,
// hence the space inside the first pair of quotes.
std::string entry(std::string_view term, std::string_view value, std::string_view text)
{
    const std::string head =
        value.empty() ? ".B \"" + roffText(term) + "\"" : ".BI \"" + roffText(term) + " \" \"" + roffText(value) + "\"";
    return ".TP\n" + head + "\n" + roffText(text) + "\n";
}

std::string optionEntries(const std::vector<Option> &options)
{
    std::string page;
    for (const Option &option : options)
        page += entry("--" + std::string(option.name), option.value, optionHelp(option));
    return page;
}

} // namespace

// Takes the text of a single line. "--config" becomes "\-\-config", because roff may otherwise set
// "-" as a hyphen, which no longer works when copied into a shell.
std::string mirelo::server::roffText(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    // A dot or an apostrophe at the start of a line introduces a request. The zero-width \& in
    // front makes it plain text and prints nothing.
    if (!escaped.empty() && (escaped.front() == '.' || escaped.front() == '\''))
        escaped.insert(0, "\\&");
    return escaped;
}

// Puts the page together from the same commands, options and prose as the help, so a new option
// appears here without a change. Fixed roff is written out as it is, with its minus signs already
// escaped; variable text goes through roffText(), directly or by way of paragraphs() and entry().
std::string mirelo::server::manualPage(std::string_view version)
{
    std::string page = ".TH MIRELO-SERVER 1 \"\" \"mirelo-server " + roffText(version)
                       + "\" \"User Commands\"\n"
                         ".SH NAME\nmirelo-server \\- the feedback server of Mirelo\n"
                         ".SH SYNOPSIS\n"
                         ".B mirelo-server\n\\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n.br\n"
                         ".B mirelo-server help\n\\fICOMMAND\\fR\n.br\n"
                         ".B mirelo-server \\-\\-version\n"
                         ".SH DESCRIPTION\n"
                       + paragraphs(programPurpose) + ".PP\n" + paragraphs(readOnlyCommands) + ".SH COMMANDS\n";
    for (const Command *command : commands()) {
        // The name and operands are shown as on a command line: purge gives "\-\-older\-than DAYS
        // [OPTIONS]" on the line after its bold name.
        page += ".SS \"" + roffText(command->name) + "\"\n.B mirelo-server " + roffText(command->name) + "\n"
                + roffText(command->operands.empty() ? "[OPTIONS]" : std::string(command->operands) + " [OPTIONS]")
                + "\n.PP\n" + paragraphs(command->description) + optionEntries(command->options);
    }
    page += ".SH \"OPTIONS OF EVERY COMMAND\"\n" + optionEntries(commonOptions())
            + entry("--version", {}, "show the version (without a command)");
    page += ".SH CONFIGURATION\n" + paragraphs(configurationRules)
            + ".PP\nThe settings, with the command line's option each stands for:\n";
    // Written as in the configuration file, without the dashes: "threads = N". A switch has no
    // placeholder but needs a value in the file, so the two words it takes stand there.
    for (const Option &option : settings())
        page += entry(std::string(option.name) + " =", option.isSwitch() ? "true|false" : option.value,
                      "--" + std::string(option.name));
    page += ".SH ENVIRONMENT\n" + entry("MIRELO_CONFIG", {}, "the configuration file, when --config names none");
    for (const Option &option : settings())
        page += entry(environmentName(option.name), {}, "--" + std::string(option.name) + ", where no option gives it");
    // The .PP after the entry ends its indentation, so that the paragraph on the default database
    // starts at the margin again.
    page += ".SH FILES\n" + entry(Configuration::defaultFile, {}, "the configuration file") + ".PP\n"
            + paragraphs(defaultDatabase);
    page += ".SH SIGNALS\n" + paragraphs(reloadRules);
    page += ".SH \"EXIT STATUS\"\n0 on success, 1 when a command failed, 2 for a command line it cannot run with "
            "(and for none at all, which prints the help to standard error).\n"
            ".SH \"SEE ALSO\"\nThe reference of Mirelo (package mirelo\\-doc), its pages on the feedback server: "
            "running it, its HTTP exchange, its command line, its dashboard and its operation.\n";
    return page;
}
