// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUTOTESTEXPORT_P_H
#define MIRELOCORE_AUTOTESTEXPORT_P_H

#include <MireloCore/mirelocore_export.h>

// Internal classes that the tests reach are exported only from a library built with the
// tests (MIRELO_AUTOTEST_EXPORTS); a library built without them exports the public classes alone.
#ifdef MIRELO_AUTOTEST_EXPORTS
#define MIRELOCORE_AUTOTEST_EXPORT MIRELOCORE_EXPORT
#else
#define MIRELOCORE_AUTOTEST_EXPORT
#endif

#endif
