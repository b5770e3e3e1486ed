// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_SNIPPETS_CUSTOMSOURCE_H
#define MIRELO_SNIPPETS_CUSTOMSOURCE_H

#include <MireloCore/abstractdatasource.h>

//! [declaration]
class OpenDocumentsSource : public Vantora::AbstractDataSource
{
public:
    OpenDocumentsSource();

    QString name() const override;
    QString description() const override;
    QVariant data() override;

    void setOpenDocuments(int count);

protected:
    void loadImpl(QSettings *settings) override;
    void storeImpl(QSettings *settings) override;
    void resetImpl(QSettings *settings) override;

private:
    int openDocuments = 0;
    // Running maximum of the counts set: after 2, 5 and 3 it is 5, and resetImpl() lowers it to
    // the current 3. Only this field is written to the settings, not openDocuments.
    int mostOpenDocuments = 0;
};
//! [declaration]

#endif
