// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_CUSTOMPROPERTYSOURCE_H
#define MIRELOQML_CUSTOMPROPERTYSOURCE_H

#include <MireloCore/abstractdatasource.h>

/*! The core source behind a QML PropertySource: it reports whatever QML stored in it.
 *  Starts with no identifier, so QML must give it one before it reaches a provider.
 */
class CustomPropertySource : public Vantora::AbstractDataSource
{
public:
    CustomPropertySource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;

    void setName(const QString &name);
    void setDescription(const QString &description);
    void setData(const QVariant &data);

private:
    QVariant currentData;
    QString currentName;
    QString currentDescription;
};

#endif
