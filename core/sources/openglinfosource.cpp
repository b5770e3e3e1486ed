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

OpenGLInfoSource::OpenGLInfoSource()
    : AbstractDataSource(QStringLiteral("opengl"), Provider::DetailedSystemInformation)
{}

QString OpenGLInfoSource::name() const
{
    return QCoreApplication::translate("Vantora::OpenGLInfoSource", "OpenGL information");
}

QString OpenGLInfoSource::description() const
{
    return QCoreApplication::translate("Vantora::OpenGLInfoSource",
                                       "Information about type, version and vendor of the OpenGL stack.");
}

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
