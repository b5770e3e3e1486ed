// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_MIRELOVERSION_H
#define MIRELOCORE_MIRELOVERSION_H

// MIRELO_VERSION_STRING ("6.3.0"), MIRELO_VERSION_MAJOR, _MINOR, _PATCH, and
// MIRELO_VERSION as one number to compare with MIRELO_VERSION_CHECK.
#include <MireloCore/mirelocore_version.h>

//! The number MIRELO_VERSION has for version \a major.\a minor.\a patch, as QT_VERSION_CHECK does for Qt.
#define MIRELO_VERSION_CHECK(major, minor, patch) (((major) << 16) | ((minor) << 8) | (patch))

#endif
