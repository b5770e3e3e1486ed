// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_PRODUCTID_H
#define MIRELO_SERVER_PRODUCTID_H

#include <string_view>

namespace mirelo::server {

/*! Whether \a id can name a product: 1 to 255 bytes of UTF-8 without control characters
 *  or "/" (it is the last segment of the submission path). Spaces are allowed, since
 *  applications derive their identifier from their name.
 */
bool isValidProductId(std::string_view id);

} // namespace mirelo::server

#endif
