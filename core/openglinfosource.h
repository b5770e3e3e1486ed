// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_OPENGLINFOSOURCE_H
#define MIRELOCORE_OPENGLINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

/*! The OpenGL stack: library type, vendor, renderer, versions and profile, as "opengl".
 *  Every sample creates an OpenGL context and a window of its own, so it must be taken
 *  on the GUI thread.
 */
class MIRELOCORE_EXPORT OpenGLInfoSource : public AbstractDataSource
{
public:
    OpenGLInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
