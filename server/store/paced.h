// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_PACED_H
#define MIRELO_SERVER_PACED_H

#include <chrono>
#include <thread>

namespace mirelo::server {

/*! Runs one step of a purge and then rests three times as long as it took. Freeing a
 *  month's files or a slice's rows holds up the writers' commits while it runs (a month
 *  of reports dropped at once cost them tens of milliseconds per commit for a quarter
 *  of a second); at rest they catch up, so the purge takes at most a quarter of the
 *  database's time, whatever the size of its steps on this machine. bench/server/run-load.sh
 *  purge measures the writers' p99 beside a purge, against a goal of twice the quiet one.
 */
template<typename Step>
auto paced(Step &&step)
{
    constexpr int restPerWork = 3;
    const auto started = std::chrono::steady_clock::now();
    auto result = step();
    std::this_thread::sleep_for(restPerWork * (std::chrono::steady_clock::now() - started));
    return result;
}

} // namespace mirelo::server

#endif
