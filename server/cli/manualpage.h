// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_MANUALPAGE_H
#define MIRELO_SERVER_MANUALPAGE_H

#include <string>
#include <string_view>

namespace mirelo::server {

/*! The manual page mirelo-server(1), in roff, with every command and every option as the
 *  help describes them; \a version goes into its header.
 */
std::string manualPage(std::string_view version);

//! \a text for a roff text line: backslashes and minus signs escaped, a leading control character made text.
std::string roffText(std::string_view text);

} // namespace mirelo::server

#endif
