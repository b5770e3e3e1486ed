// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "processfigures.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace mirelo::server;

namespace {

// The fields of /proc/self/stat after the program's name, which may hold spaces: the
// first of them is the third field, the state.
std::vector<std::string> statFields()
{
    std::ifstream file("/proc/self/stat");
    const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto nameEnd = line.rfind(')');
    std::vector<std::string> fields;
    if (nameEnd == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(nameEnd + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

double field(const std::vector<std::string> &fields, std::size_t number)
{
    // Numbered as in proc(5), from 1; the list starts at the third.
    return number - 3 < fields.size() ? std::stod(fields[number - 3]) : 0;
}

double bootTime()
{
    std::ifstream file("/proc/stat");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("btime ", 0) == 0)
            return std::stod(line.substr(6));
    }
    return 0;
}

double openDescriptors()
{
    DIR *directory = ::opendir("/proc/self/fd");
    if (!directory)
        return 0;
    double count = 0;
    while (const dirent *entry = ::readdir(directory)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(directory);
    // Less the one the listing itself held.
    return count - 1;
}

} // namespace

ProcessFigures mirelo::server::processFigures()
{
    ProcessFigures figures;
    const std::vector<std::string> fields = statFields();
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    figures.cpuSeconds = (field(fields, 14) + field(fields, 15)) / ticks;
    figures.startTime = bootTime() + field(fields, 22) / ticks;
    figures.virtualBytes = field(fields, 23);
    figures.residentBytes = field(fields, 24) * double(::sysconf(_SC_PAGESIZE));
    figures.openDescriptors = openDescriptors();
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        figures.maxDescriptors = double(limit.rlim_cur);
    return figures;
}
