#ifndef MIRELOCORE_OPENGLSTRINGS_P_H
#define MIRELOCORE_OPENGLSTRINGS_P_H

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace Vantora {

/*! Turning the free-form strings of an OpenGL driver into comparable values.
 *  The version parsers return the entries "version" and "vendorVersion" of the
 *  "opengl" report, each only when the rule for the library type produces it.
 */
namespace OpenGLStrings {

//! GL_VENDOR: every "Intel ..." vendor becomes "Intel".
QString normalizedVendor(const QString &vendor);
//! GL_RENDERER without trademarks, vendor prefixes and bracketed driver details.
QString normalizedRenderer(const QString &renderer);
//! GL_VERSION of desktop OpenGL: "<version> <driver's own text>".
QVariantMap desktopVersion(const QString &version);
//! GL_VERSION of OpenGL ES: "OpenGL ES <version> <driver's own text>".
QVariantMap esVersion(const QString &version);
//! The driver's own text after a version number, without the usual decorations.
QString cleanedVendorVersion(const QString &text);
//! GL_SHADING_LANGUAGE_VERSION of desktop OpenGL: the version number in front.
QString desktopGlslVersion(const QString &version);
//! GL_SHADING_LANGUAGE_VERSION of OpenGL ES: "OpenGL ES GLSL ES <version> ...".
QString esGlslVersion(const QString &version);

} // namespace OpenGLStrings
} // namespace Vantora

#endif
