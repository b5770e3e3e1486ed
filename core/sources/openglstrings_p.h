// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_OPENGLSTRINGS_P_H
#define MIRELOCORE_OPENGLSTRINGS_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace Vantora {

/*! Turning the free-form strings of an OpenGL driver into comparable values.
 *  The version parsers return the entries "version" and "vendorVersion" of the
 *  "opengl" report, each only when the rule for the library type produces it.
 */
namespace OpenGLStrings {

//! GL_VENDOR: every "Intel ..." vendor becomes "Intel".
MIRELOCORE_AUTOTEST_EXPORT QString normalizedVendor(const QString &vendor);
//! GL_RENDERER without trademarks, vendor prefixes and bracketed driver details.
MIRELOCORE_AUTOTEST_EXPORT QString normalizedRenderer(const QString &renderer);
//! GL_VERSION of desktop OpenGL: "<version> <driver's own text>".
MIRELOCORE_AUTOTEST_EXPORT QVariantMap desktopVersion(const QString &version);
//! GL_VERSION of OpenGL ES: "OpenGL ES <version> <driver's own text>".
MIRELOCORE_AUTOTEST_EXPORT QVariantMap esVersion(const QString &version);
//! The driver's own text after a version number, without the usual decorations.
MIRELOCORE_AUTOTEST_EXPORT QString cleanedVendorVersion(const QString &text);
//! GL_SHADING_LANGUAGE_VERSION of desktop OpenGL: the version number in front.
MIRELOCORE_AUTOTEST_EXPORT QString desktopGlslVersion(const QString &version);
//! GL_SHADING_LANGUAGE_VERSION of OpenGL ES: "OpenGL ES GLSL ES <version> ...".
MIRELOCORE_AUTOTEST_EXPORT QString esGlslVersion(const QString &version);

} // namespace OpenGLStrings
} // namespace Vantora

#endif
