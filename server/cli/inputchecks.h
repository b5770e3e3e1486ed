// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_INPUTCHECKS_H
#define MIRELO_SERVER_INPUTCHECKS_H

#include <string>

namespace mirelo::server {

// Checks of what an administrator types, run before anything is stored. Each throws
// UsageError with a message that names the fault.

//! A product identifier, see isValidProductId().
void checkProductId(const std::string &id);
//! The survey's uuid in five groups, braced or not, as lower case without braces.
std::string surveyUuid(const std::string &text);
//! An absolute http or https address.
void checkSurveyUrl(const std::string &url);
//! A target expression the library's own parser accepts.
void checkTarget(const std::string &target);

} // namespace mirelo::server

#endif
