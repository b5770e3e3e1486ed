// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_OPENDATABASE_H
#define MIRELO_SERVER_OPENDATABASE_H

#include "database.h"

#include <memory>
#include <string>

namespace mirelo::server {

/*! Connects to the database that \a url names with the engine its scheme names:
 *  "sqlite:///path/file.db", or "postgresql://..." ("postgres://" too). Throws StoreError.
 */
std::unique_ptr<Database> openDatabase(const std::string &url, Database::Access access = Database::Access::ReadWrite);

} // namespace mirelo::server

#endif
