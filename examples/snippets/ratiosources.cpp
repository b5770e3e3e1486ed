// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "snippets.h"

#include <MireloCore/propertyratiosource.h>
#include <MireloCore/provider.h>
#include <MireloCore/selectionratiosource.h>

#include <QtCore/QItemSelectionModel>
#include <QtCore/QStringListModel>

void addRatioSources(Vantora::Provider &provider, QObject *viewSwitcher, QItemSelectionModel *folderSelection)
{
    //! [property ratio]
    // viewSwitcher has a property "viewMode" (an int with a notification signal).
    auto viewMode = new Vantora::PropertyRatioSource(viewSwitcher, "viewMode", QStringLiteral("viewMode"));
    viewMode->setName(QStringLiteral("View mode"));
    viewMode->setDescription(QStringLiteral("How long each view mode is in use."));
    viewMode->addValueMapping(0, QStringLiteral("list"));
    viewMode->addValueMapping(1, QStringLiteral("icons"));
    provider.addDataSource(viewMode);
    //! [property ratio]

    //! [selection ratio]
    // The first selected folder's text is the value; no time counts while none is selected.
    auto folders = new Vantora::SelectionRatioSource(folderSelection, QStringLiteral("folders"));
    folders->setDescription(QStringLiteral("How long each mail folder is selected."));
    provider.addDataSource(folders);
    //! [selection ratio]
}
