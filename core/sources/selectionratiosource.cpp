// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/selectionratiosource.h>

#include "selectionratiosource_p.h"

using namespace Vantora;

SelectionRatioSourcePrivate::~SelectionRatioSourcePrivate()
{
    QObject::disconnect(selectionConnection);
}

QString SelectionRatioSourcePrivate::sampledValue()
{
    if (!selectionModel || !selectionModel->hasSelection())
        return QString();
    // Only the first selected item counts, in the order the model lists them.
    const QModelIndexList selected = selectionModel->selectedIndexes();
    return selected.isEmpty() ? QString() : selected.first().data(role).toString();
}

SelectionRatioSource::SelectionRatioSource(QItemSelectionModel *selectionModel, const QString &id)
    : AbstractDataSource(id, Provider::DetailedUsageStatistics, new SelectionRatioSourcePrivate)
{
    Q_D(SelectionRatioSource);
    d->selectionModel = selectionModel;
    if (selectionModel) {
        // The model is the context, so the connection ends when the model is destroyed.
        d->selectionConnection = QObject::connect(
            selectionModel, &QItemSelectionModel::selectionChanged, selectionModel, [d] { d->recordValueChange(); },
            Qt::DirectConnection);
    }
    d->restartClock();
    d->recordValueChange();
}

void SelectionRatioSource::setRole(int role)
{
    Q_D(SelectionRatioSource);
    d->role = role;
}

QString SelectionRatioSource::description() const
{
    Q_D(const SelectionRatioSource);
    return d->description;
}

void SelectionRatioSource::setDescription(const QString &description)
{
    Q_D(SelectionRatioSource);
    d->description = description;
}

QVariant SelectionRatioSource::data()
{
    Q_D(SelectionRatioSource);
    return d->data();
}

void SelectionRatioSource::loadImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->load(settings);
}

void SelectionRatioSource::storeImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->store(settings);
}

void SelectionRatioSource::resetImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->reset(settings);
}
