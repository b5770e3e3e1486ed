// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_LOGGING_P_H
#define MIRELOCORE_LOGGING_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QLoggingCategory>

namespace Vantora {
// Declared by hand rather than with Q_DECLARE_LOGGING_CATEGORY so that the tests'
// own copy of the generated scanner can reach it.
MIRELOCORE_AUTOTEST_EXPORT const QLoggingCategory &Log();
} // namespace Vantora

#endif
