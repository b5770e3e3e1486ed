// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_TELEMETRYMODE_P_H
#define MIRELOCORE_TELEMETRYMODE_P_H

#include "common/autotestexport_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QString>

namespace Vantora {

//! The key text of \a mode, empty for a value that is not a key of the enumeration.
MIRELOCORE_AUTOTEST_EXPORT QString telemetryModeKey(Provider::TelemetryMode mode);
//! The mode whose key text is exactly \a key (no scoped names), or -1.
MIRELOCORE_AUTOTEST_EXPORT int telemetryModeFromKey(const QString &key);

} // namespace Vantora

#endif
