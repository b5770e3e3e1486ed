// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "customsource.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

//! [constructor]
OpenDocumentsSource::OpenDocumentsSource()
    : AbstractDataSource(QStringLiteral("openDocuments"), Vantora::Provider::BasicUsageStatistics)
{}
//! [constructor]

//! [texts]
QString OpenDocumentsSource::name() const
{
    return QCoreApplication::translate("OpenDocumentsSource", "Open documents");
}

QString OpenDocumentsSource::description() const
{
    return QCoreApplication::translate("OpenDocumentsSource",
                                       "How many documents are open, and the most that were open at once.");
}
//! [texts]

//! [data]
QVariant OpenDocumentsSource::data()
{
    return QVariantMap{{QStringLiteral("open"), openDocuments}, {QStringLiteral("most"), mostOpenDocuments}};
}
//! [data]

void OpenDocumentsSource::setOpenDocuments(int count)
{
    openDocuments = count;
    mostOpenDocuments = qMax(mostOpenDocuments, count);
}

//! [settings]
// The settings object is already in this source's own group.
void OpenDocumentsSource::loadImpl(QSettings *settings)
{
    mostOpenDocuments = settings->value(QStringLiteral("most"), 0).toInt();
}

void OpenDocumentsSource::storeImpl(QSettings *settings)
{
    settings->setValue(QStringLiteral("most"), mostOpenDocuments);
}

// Called after each successful submission: the next report covers a new period.
void OpenDocumentsSource::resetImpl(QSettings *settings)
{
    mostOpenDocuments = openDocuments;
    settings->remove(QStringLiteral("most"));
}
//! [settings]
