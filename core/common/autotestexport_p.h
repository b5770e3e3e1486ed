// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUTOTESTEXPORT_P_H
#define MIRELOCORE_AUTOTESTEXPORT_P_H

#include <MireloCore/mirelocore_export.h>

// Internal classes that the tests reach are exported only from a developer build
// (MIRELO_DEVELOPER_BUILD); any other build exports the public classes alone.
#ifdef MIRELO_DEVELOPER_BUILD
#define MIRELOCORE_AUTOTEST_EXPORT MIRELOCORE_EXPORT
#else
#define MIRELOCORE_AUTOTEST_EXPORT
#endif

#endif
