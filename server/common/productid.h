// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_PRODUCTID_H
#define MIRELO_SERVER_PRODUCTID_H

#include <string_view>

namespace mirelo::server {

/*! Whether \a id can name a product: 1 to 255 bytes of UTF-8 without spaces, control
 *  characters or "/" (it is the last segment of the submission path). A space is refused
 *  because an identifier is typed and copied in commands, where a stray or doubled space
 *  would name another product without anyone seeing it.
 */
bool isValidProductId(std::string_view id);

} // namespace mirelo::server

#endif
