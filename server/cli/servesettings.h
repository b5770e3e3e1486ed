// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SERVER_SERVESETTINGS_H
#define MIRELO_SERVER_SERVESETTINGS_H

#include "common/serveroptions.h"
#include "ops/log.h"

namespace mirelo::server {

class Arguments;

//! What the settings of serve come to: the server's options and those of its log.
struct ServeSettings
{
    ServerOptions server;
    LogLevel logLevel = LogLevel::Notice;
    LogFormat logFormat = LogFormat::Text;
};

//! The settings of serve from its arguments, the configuration file and the environment. Throws UsageError.
ServeSettings serveSettings(const Arguments &arguments);

} // namespace mirelo::server

#endif
