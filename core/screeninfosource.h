// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SCREENINFOSOURCE_H
#define MIRELOCORE_SCREENINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! Size, resolution and device pixel ratio of every screen, as the list "screens".
class MIRELOCORE_EXPORT ScreenInfoSource : public AbstractDataSource
{
public:
    ScreenInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
