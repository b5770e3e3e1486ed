// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "auditlogentrymodel_p.h"

#include "common/auditlog_p.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <functional>

using namespace Vantora;

// Keeps the times parsed from the log file names, sorted once per load(), and serves them as rows
// without opening a file; the controller calls load() again after deleting files.
AuditLogEntryModel::AuditLogEntryModel(const QString &path, QObject *parent)
    : QAbstractListModel(parent)
    , path(path)
{
    load();
}

void AuditLogEntryModel::load()
{
    // The controller forwards modelReset as logEntryCountChanged(), so entries may change only
    // between these two calls.
    beginResetModel();
    entries.clear();
    const QStringList names = AuditLog::fileNames(path);
    for (const QString &name : names) {
        const QDateTime time = AuditLog::timeOfFileName(name);
        if (time.isValid())
            entries.push_back(time);
    }
    std::sort(entries.begin(), entries.end(), std::greater<QDateTime>());
    endResetModel();
}

int AuditLogEntryModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(entries.size());
}

QVariant AuditLogEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= entries.size())
        return QVariant();
    const QDateTime &time = entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QLocale().toString(time, QLocale::LongFormat);
    case Qt::UserRole:
        // Stays a QDateTime because the controller's logEntry() rebuilds the file name from it.
        return time;
    }
    return QVariant();
}

QHash<int, QByteArray> AuditLogEntryModel::roleNames() const
{
    return {{Qt::DisplayRole, QByteArrayLiteral("display")}, {Qt::UserRole, QByteArrayLiteral("data")}};
}
