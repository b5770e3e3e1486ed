// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_COMPILERINFOSOURCE_H
#define MIRELOCORE_COMPILERINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The compiler family and version the library was built with, as "compiler".
class MIRELOCORE_EXPORT CompilerInfoSource : public AbstractDataSource
{
public:
    CompilerInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
