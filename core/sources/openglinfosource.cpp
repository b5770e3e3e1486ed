// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/openglinfosource.h>

#include "openglstrings_p.h"
#include "common/logging_p.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QWindow>

using namespace Vantora;

namespace {

const auto typeKey = QStringLiteral("type");

QString glString(QOpenGLFunctions *functions, GLenum name)
{
    // A driver may answer with a null pointer, which reads as an empty string.
    return QString::fromLocal8Bit(reinterpret_cast<const char *>(functions->glGetString(name)));
}

QVariantMap noOpenGL()
{
    return QVariantMap{{typeKey, QStringLiteral("none")}};
}

} // namespace

/*!
    \class Vantora::OpenGLInfoSource
    \inmodule MireloCore
    \inheaderfile MireloCore/openglinfosource.h
    \ingroup mirelo-sources
    \brief The OpenGL stack: library type, vendor, renderer, versions and profile.

    It reports, under \c opengl:

    \table
    \header \li Key \li Value
    \row \li \c type \li \c GL for desktop OpenGL, \c GLES for OpenGL ES, or \c none when
         no OpenGL context could be made current (then it is the only key)
    \row \li \c vendor \li the driver's vendor string; vendors whose string starts with
         "Intel " report just \c Intel
    \row \li \c renderer \li the renderer string, without trade marks, vendor prefixes
         such as "Mesa DRI " or "NVIDIA ", a trailing detail in parentheses and
         " OpenGL Engine": "Mesa DRI Intel(R) HD Graphics 520 (Skylake GT2)" reports
         \c{HD Graphics 520}
    \row \li \c version \li the OpenGL version number, such as \c{4.6}; \c unknown for an
         OpenGL ES version string that does not start with "OpenGL ES "
    \row \li \c vendorVersion \li the driver's own version text that follows the version
         number, such as \c{Mesa 23.1.0}, when there is one
    \row \li \c glslVersion \li the shading-language version number, such as \c{4.60}
    \row \li \c profile \li \c core or \c compat, for contexts with a profile
    \endtable

    Every sample creates an OpenGL context and a window of its own, which are never
    shown, so the source must be sampled on the GUI thread, as the provider does.

    The source is sent from the telemetry mode \l{Provider::}{DetailedSystemInformation} on, keeps no
    state of its own and samples its facts anew for every report.

    \sa Provider::addDataSource(), {Telemetry Modes and What Each Sends}
*/

/*!
    Creates the source with the identifier \c opengl and the telemetry mode
    \l{Provider::}{DetailedSystemInformation}.
*/

OpenGLInfoSource::OpenGLInfoSource()
    : AbstractDataSource(QStringLiteral("opengl"), Provider::DetailedSystemInformation)
{}

/*!
    \reimp
*/

QString OpenGLInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::OpenGLInfoSource", "OpenGL information");
}

/*!
    \reimp
*/

QString OpenGLInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::OpenGLInfoSource",
                                       "Information about type, version and vendor of the OpenGL stack.");
}

/*!
    \reimp
*/

QVariant OpenGLInfoSource::data()
{
    // No explicit format: the application's default surface format applies.
    QOpenGLContext context;
    if (!context.create())
        return noOpenGL();

    // Declared after the context, so the window goes first.
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.create();
    if (!context.makeCurrent(&window)) {
        qCWarning(Log) << "Could not make OpenGL context current";
        return noOpenGL();
    }

    QOpenGLFunctions *functions = context.functions();
    const QString version = glString(functions, GL_VERSION);
    const QString glslVersion = glString(functions, GL_SHADING_LANGUAGE_VERSION);

    QVariantMap info;
    info.insert(QStringLiteral("vendor"), OpenGLStrings::normalizedVendor(glString(functions, GL_VENDOR)));
    info.insert(QStringLiteral("renderer"), OpenGLStrings::normalizedRenderer(glString(functions, GL_RENDERER)));
    if (QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES) {
        info.insert(typeKey, QStringLiteral("GLES"));
        info.insert(OpenGLStrings::esVersion(version));
        info.insert(QStringLiteral("glslVersion"), OpenGLStrings::esGlslVersion(glslVersion));
    } else {
        info.insert(typeKey, QStringLiteral("GL"));
        info.insert(OpenGLStrings::desktopVersion(version));
        info.insert(QStringLiteral("glslVersion"), OpenGLStrings::desktopGlslVersion(glslVersion));
    }

    switch (context.format().profile()) {
    case QSurfaceFormat::CoreProfile:
        info.insert(QStringLiteral("profile"), QStringLiteral("core"));
        break;
    case QSurfaceFormat::CompatibilityProfile:
        info.insert(QStringLiteral("profile"), QStringLiteral("compat"));
        break;
    case QSurfaceFormat::NoProfile:
        break;
    }

    // Release the window before it is destroyed, so no context is left current on a dead surface.
    context.doneCurrent();
    return info;
}
