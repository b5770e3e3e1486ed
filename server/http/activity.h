// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_ACTIVITY_H
#define MIRELO_SERVER_ACTIVITY_H

#include <atomic>

namespace mirelo::server {

/*! What the connections are doing, for a shutdown that answers every request it has
 *  taken: requests between being read whole and their answer written, and whether the
 *  connections are to close after their current answer.
 */
struct ConnectionActivity
{
    std::atomic<int> answering{0};
    std::atomic<bool> closing{false};
};

} // namespace mirelo::server

#endif
