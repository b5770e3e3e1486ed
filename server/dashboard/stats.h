// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_STATS_H
#define MIRELO_SERVER_STATS_H

#include <string>

namespace mirelo::server {

class Store;

/*! The dashboard's figures for \a product as a JSON object: reports per UTC day, how many
 *  reports carry each source, and how often each value of \a source occurs (none when
 *  \a source is empty), each with the count of what the bounds fold into "other". Reads
 *  the daily rollups, never the reports. Throws StoreError.
 */
std::string productStats(Store &store, const std::string &product, const std::string &source);

} // namespace mirelo::server

#endif
