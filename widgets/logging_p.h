// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_LOGGING_P_H
#define MIRELOWIDGETS_LOGGING_P_H

#include <QtCore/QLoggingCategory>

namespace Vantora {
// The widgets library's own object for the category the core library logs to.
Q_DECLARE_LOGGING_CATEGORY(WidgetsLog)
} // namespace Vantora

#endif
