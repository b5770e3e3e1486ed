// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_LOGGING_P_H
#define MIRELOCORE_LOGGING_P_H

#include <QtCore/QLoggingCategory>

namespace Vantora {
Q_DECLARE_LOGGING_CATEGORY(Log)
} // namespace Vantora

#endif
