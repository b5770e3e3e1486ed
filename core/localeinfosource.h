// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_LOCALEINFOSOURCE_H
#define MIRELOCORE_LOCALEINFOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

namespace Vantora {

//! The English names of the default locale's territory and language, as "locale".
class MIRELOCORE_EXPORT LocaleInfoSource : public AbstractDataSource
{
public:
    LocaleInfoSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;
};

} // namespace Vantora

#endif
