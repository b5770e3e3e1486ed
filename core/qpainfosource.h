// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_QPAINFOSOURCE_H
#define MIRELOCORE_QPAINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The name of the Qt platform plugin in use, as "qpa".
class MIRELOCORE_EXPORT QPAInfoSource : public AbstractDataSource
{
public:
    QPAInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
