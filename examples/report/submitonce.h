// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#pragma once

#include <MireloCore/provider.h>

#include <QtCore/QUrl>

// Submits the provider's report for \a mode to the feedback server at \a server once, prints
// what the server answered and the survey it offered, if any, and returns the exit status.
int submitOnce(Vantora::Provider &provider, const QUrl &server, Vantora::Provider::TelemetryMode mode);
