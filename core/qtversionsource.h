// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_QTVERSIONSOURCE_H
#define MIRELOCORE_QTVERSIONSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The version of the Qt run-time library, as "qtVersion".
class MIRELOCORE_EXPORT QtVersionSource : public AbstractDataSource
{
public:
    QtVersionSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
