// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SELECTIONRATIOSOURCE_P_H
#define MIRELOCORE_SELECTIONRATIOSOURCE_P_H

#include "ratioaccounting_p.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QPointer>

namespace Vantora {

class SelectionRatioSourcePrivate : public RatioAccounting
{
public:
    ~SelectionRatioSourcePrivate() override;

    //! Guarded: a model destroyed before the source then reads as no selection.
    QPointer<QItemSelectionModel> selectionModel;
    QMetaObject::Connection selectionConnection;
    int role = Qt::DisplayRole;

protected:
    //! The text of the first selected item.
    QString sampledValue() override;
};

} // namespace Vantora

#endif
