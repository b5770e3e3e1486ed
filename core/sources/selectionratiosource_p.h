#ifndef MIRELOCORE_SELECTIONRATIOSOURCE_P_H
#define MIRELOCORE_SELECTIONRATIOSOURCE_P_H

#include "abstractdatasource_p.h"
#include "ratioaccounting_p.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>

namespace Vantora {

class SelectionRatioSourcePrivate : public AbstractDataSourcePrivate
{
public:
    ~SelectionRatioSourcePrivate() override;

    //! Credits the time since the last sample and takes the first selected item's text.
    void recordValueChange();

    //! Guarded: a model destroyed before the source then reads as no selection.
    QPointer<QItemSelectionModel> selectionModel;
    QMetaObject::Connection selectionConnection;
    QString description;
    RatioAccounting accounting;
    int role = Qt::DisplayRole;
};

} // namespace Vantora

#endif
