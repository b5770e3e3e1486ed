// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_RESPONSEHEAD_H
#define MIRELO_SERVER_RESPONSEHEAD_H

#include "responses.h"

#include <string>

namespace mirelo::server {

/*! Writes \a response's status line and header fields, with the blank line that ends them,
 *  to \a head (replacing what it held, keeping its storage for the next answer). A session
 *  writes the head and then the body, so that it knows an answer's size before the client
 *  can read the answer (the metrics and the access log count it first); the listener
 *  renders once the answer to the connections it turns away.
 */
void writeResponseHead(const Response &response, std::string &head);

} // namespace mirelo::server

#endif
