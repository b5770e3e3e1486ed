// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Writes, at build time, the files made from the definitions of the command line's options:
//   mirelo-server-reference --manual FILE --configuration FILE [NAME=VALUE ...]
// the manual page, and the service's configuration file with the settings NAME=VALUE.

#include "configuration.h"
#include "manualpage.h"

#include <fstream>
#include <iostream>
#include <map>
#include <string>

using namespace mirelo::server;

namespace {

bool write(const std::string &path, const std::string &text)
{
    std::ofstream file(path);
    file << text;
    file.close();
    if (!file)
        std::cerr << "mirelo-server-reference: cannot write " << path << '\n';
    return bool(file);
}

} // namespace

int main(int argc, char **argv)
{
    std::string manual;
    std::string configuration;
    std::map<std::string, std::string, std::less<>> values;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--manual" || word == "--configuration") && i + 1 < argc) {
            (word == "--manual" ? manual : configuration) = argv[++i];
        } else if (const auto equals = word.find('='); equals != std::string::npos) {
            values[word.substr(0, equals)] = word.substr(equals + 1);
        } else {
            std::cerr << "usage: mirelo-server-reference --manual FILE --configuration FILE [NAME=VALUE ...]\n";
            return 2;
        }
    }
    const bool written = (manual.empty() || write(manual, manualPage(MIRELO_SERVER_VERSION)))
                         && (configuration.empty() || write(configuration, Configuration::sample(values)));
    return written ? 0 : 1;
}
