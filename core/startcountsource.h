// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_STARTCOUNTSOURCE_H
#define MIRELOCORE_STARTCOUNTSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

class UsageCounterSourcePrivate;

class MIRELOCORE_EXPORT StartCountSource : public AbstractDataSource
{
public:
    StartCountSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;

private:
    // Shares its private class with the other source of a provider counter.
    Q_DECLARE_PRIVATE_D(d_ptr, UsageCounterSource)
};

} // namespace Vantora

#endif
