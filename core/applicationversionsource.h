// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_APPLICATIONVERSIONSOURCE_H
#define MIRELOCORE_APPLICATIONVERSIONSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The application version, as "applicationVersion"; no value while the application has not set one.
class MIRELOCORE_EXPORT ApplicationVersionSource : public AbstractDataSource
{
public:
    ApplicationVersionSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
