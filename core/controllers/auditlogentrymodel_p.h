// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUDITLOGENTRYMODEL_P_H
#define MIRELOCORE_AUDITLOGENTRYMODEL_P_H

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace Vantora {

//! The submissions logged in an audit-log directory, newest first.
class AuditLogEntryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    //! \a path is the log directory with a trailing slash.
    AuditLogEntryModel(const QString &path, QObject *parent);

    //! Reads the directory again; resets the model.
    void load();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QString path;
    QList<QDateTime> entries;
};

} // namespace Vantora

#endif
