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

/*!
    \class Vantora::SelectionRatioSource
    \inmodule MireloCore
    \inheaderfile MireloCore/selectionratiosource.h
    \ingroup mirelo-sources
    \brief Reports how the running time is shared among the items selected in an item
    view.

    The source watches a selection model and takes the text of the first selected item,
    in the role setRole() chose, as the current value; no time is counted while nothing
    is selected. Otherwise it counts, keeps and reports the seconds exactly as
    PropertyRatioSource does: one object per value text, holding the value's share of the
    time since the last submission under \c property.

    \snippet snippets/ratiosources.cpp selection ratio

    The source is sent from the telemetry mode \l{Provider::}{DetailedUsageStatistics}
    on. Give it a description with setDescription(): a source without one is never
    reported. Its name() is empty.

    The selection model is not owned and must outlive the source, which samples it for
    every report and when the provider stores.

    \sa PropertyRatioSource
*/

/*!
    Creates a source with the identifier \a id that watches \a selectionModel. The
    current selection is the first value.
*/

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

/*!
    Takes the value's text from the item-data role \a role, Qt::DisplayRole by default,
    from the next selection change or report on.
*/

void SelectionRatioSource::setRole(int role)
{
    Q_D(SelectionRatioSource);
    d->role = role;
}

/*!
    \reimp
    Returns the description given with setDescription(); empty until then, and a source
    without a description is never reported.
*/

QString SelectionRatioSource::description() const
{
    Q_D(const SelectionRatioSource);
    return d->description;
}

/*!
    Sets the sentence that tells the user what the source reports to \a description,
    as given; it is not translated.
    \sa description()
*/

void SelectionRatioSource::setDescription(const QString &description)
{
    Q_D(SelectionRatioSource);
    d->description = description;
}

/*!
    \reimp
    Credits the time up to now to the current selection and returns the share of each
    value text in the time counted: an empty map while no second was counted.
*/

QVariant SelectionRatioSource::data()
{
    Q_D(SelectionRatioSource);
    return d->data();
}

/*!
    \reimp
*/

void SelectionRatioSource::loadImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->load(settings);
}

/*!
    \reimp
*/

void SelectionRatioSource::storeImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->store(settings);
}

/*!
    \reimp
*/

void SelectionRatioSource::resetImpl(QSettings *settings)
{
    Q_D(SelectionRatioSource);
    d->reset(settings);
}
