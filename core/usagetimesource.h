// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_USAGETIMESOURCE_H
#define MIRELOCORE_USAGETIMESOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

// Data source for usage time: it supplies a name, a description and the reported value through the
// AbstractDataSource interface, and keeps its own state in a private class.
class UsageTimeSourcePrivate;

class MIRELOCORE_EXPORT UsageTimeSource : public AbstractDataSource
{
public:
    UsageTimeSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;

private:
    Q_DECLARE_PRIVATE(UsageTimeSource)
};

} // namespace Vantora

#endif
