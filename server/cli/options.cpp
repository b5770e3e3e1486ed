// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "options.h"

#include "servesettings.h"

#include <algorithm>

using namespace mirelo::server;

// "retention-days" becomes "MIRELO_RETENTION_DAYS". The cast is needed because std::toupper() is
// undefined for negative values, which a plain char can have.
std::string mirelo::server::environmentName(std::string_view setting)
{
    std::string name = "MIRELO_";
    for (const char c : setting)
        name += c == '-' ? '_' : char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Only --database has a function to apply it and so counts as a setting; --config names the file
// that settings come from and cannot be one itself.
const std::vector<Option> &mirelo::server::commonOptions()
{
    static const std::vector<Option> options{
        {"config", "FILE",
         "the configuration file (default: $MIRELO_CONFIG, else /etc/mirelo-server/mirelo-server.conf when it "
         "exists); --config /dev/null reads none"},
        {"database", "URL",
         "the database, sqlite:///path/to/file.db or postgresql://user@host:port/name (default: reports.db under "
         "$XDG_DATA_HOME/mirelo-server)",
         [](ServeSettings &settings, const Setting &setting) { settings.server.databaseUrl = setting.value; }},
        {"help", {}, "show this help"},
    };
    return options;
}

const std::vector<Option> &mirelo::server::settings()
{
    // Filled once, on the first call, with --database ahead of the options of serve. That call
    // must not come before the table behind serveOptions() is constructed, since the copy is kept
    // for good.
    static const std::vector<Option> all = [] {
        std::vector<Option> list;
        std::copy_if(commonOptions().begin(), commonOptions().end(), std::back_inserter(list),
                     [](const Option &option) { return option.isSetting(); });
        list.insert(list.end(), serveOptions().begin(), serveOptions().end());
        return list;
    }();
    return all;
}
