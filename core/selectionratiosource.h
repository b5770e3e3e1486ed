// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SELECTIONRATIOSOURCE_H
#define MIRELOCORE_SELECTIONRATIOSOURCE_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/mirelocore_export.h>

class QItemSelectionModel;

namespace Vantora {

class SelectionRatioSourcePrivate;

/*! Reports how the running time is shared among the items selected in an item view: the
 *  text of the first selected item, in the chosen role, is the current value. No time is
 *  counted while nothing is selected.
 */
class MIRELOCORE_EXPORT SelectionRatioSource : public AbstractDataSource
{
public:
    //! Watches \a selectionModel (not owned).
    SelectionRatioSource(QItemSelectionModel *selectionModel, const QString &id);

    //! The item-data role whose text is the value, Qt::DisplayRole by default; applies from the next sample.
    void setRole(int role);

    QString description() const override;
    void setDescription(const QString &description);

    QVariant data() override;

protected:
    void loadImpl(QSettings *settings) override;
    void storeImpl(QSettings *settings) override;
    void resetImpl(QSettings *settings) override;

private:
    Q_DECLARE_PRIVATE(SelectionRatioSource)
};

} // namespace Vantora

#endif
