// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PLATFORMINFOSOURCE_H
#define MIRELOCORE_PLATFORMINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The operating system's product type and version, as "platform".
class MIRELOCORE_EXPORT PlatformInfoSource : public AbstractDataSource
{
public:
    PlatformInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
