// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "logging_p.h"

namespace Vantora {
Q_LOGGING_CATEGORY(Log, "org.nordra.Mirelo", QtInfoMsg)
}
