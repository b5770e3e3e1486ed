// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOWIDGETS_STYLEINFOSOURCE_H
#define MIRELOWIDGETS_STYLEINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloWidgets/mirelowidgets_export.h>

namespace Vantora {

//! The application's widget style, as "style", and whether its palette is dark, as "dark".
class MIRELOWIDGETS_EXPORT StyleInfoSource : public AbstractDataSource
{
public:
    StyleInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
