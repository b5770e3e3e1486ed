// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "outagelog.h"

#include "log.h"

#include <cstdio>

using namespace mirelo::server;

OutageLog::OutageLog(std::string failing, std::string recovering)
    : failing(std::move(failing))
    , recovering(std::move(recovering))
{}

void OutageLog::failed(std::string_view reason)
{
    // Set even during an outage, so failedWithin() measures from the latest failure, while since
    // keeps the start for the summary.
    lastFailure = std::chrono::steady_clock::now();
    if (started)
        return;
    started = true;
    since = std::chrono::steady_clock::now();
    logLine(failing + ": " + std::string(reason));
}

void OutageLog::recovered()
{
    if (!started)
        return;
    const std::chrono::duration<double> length = std::chrono::steady_clock::now() - since;
    char seconds[32];
    // One decimal: an outage of 12.34 seconds is logged as "12.3 s".
    std::snprintf(seconds, sizeof seconds, "%.1f", length.count());
    std::string line = recovering + " after " + seconds + " s";
    if (refusals > 0)
        line += "; " + std::to_string(refusals) + " reports were refused";
    logLine(line);
    // lastFailure is kept, so failedWithin() can still return true shortly after a recovery.
    started = false;
    refusals = 0;
}

bool OutageLog::failedWithin(std::chrono::steady_clock::duration time) const
{
    // Before the first failure lastFailure is empty and the answer is false.
    return lastFailure && std::chrono::steady_clock::now() - *lastFailure <= time;
}
