// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_CPUINFOSOURCE_H
#define MIRELOCORE_CPUINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The CPU architecture and the number of hardware threads, as "cpu".
class MIRELOCORE_EXPORT CpuInfoSource : public AbstractDataSource
{
public:
    CpuInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
