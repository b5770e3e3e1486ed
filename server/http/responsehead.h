// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_RESPONSEHEAD_H
#define MIRELO_SERVER_RESPONSEHEAD_H

#include "routes.h"

#include <string>

namespace mirelo::server {

/*! Writes \a response's status line and header fields, with the blank line that ends them,
 *  to \a head (replacing what it held, keeping its storage for the next answer).
 */
void writeResponseHead(const Response &response, std::string &head);

} // namespace mirelo::server

#endif
