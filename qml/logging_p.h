// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_LOGGING_P_H
#define MIRELOQML_LOGGING_P_H

#include <QtCore/QLoggingCategory>

namespace Vantora {
// The plugin's own object for the library's one category, so that its messages are
// routed and filtered together with the core library's.
Q_DECLARE_LOGGING_CATEGORY(Log)
} // namespace Vantora

#endif
