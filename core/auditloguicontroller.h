// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUDITLOGUICONTROLLER_H
#define MIRELOCORE_AUDITLOGUICONTROLLER_H

#include <MireloCore/mirelocore_export.h>

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Vantora {

class AuditLogUiControllerPrivate;

/*! Lets a user interface show what was sent: a list of the logged submissions, newest
 *  first, the rendering of one of them as HTML, and the removal of all log files.
 *  The list is read when the controller is created and after clear().
 */
class MIRELOCORE_EXPORT AuditLogUiController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *logEntryModel READ logEntryModel CONSTANT)
    Q_PROPERTY(bool hasLogEntries READ hasLogEntries NOTIFY logEntryCountChanged)

public:
    explicit AuditLogUiController(QObject *parent = nullptr);
    ~AuditLogUiController() override;

    //! One row per logged submission: its local time as text (display) and as QDateTime (data).
    QAbstractItemModel *logEntryModel() const;
    bool hasLogEntries() const;

    //! The submission logged for \a dt as HTML, one block per data source.
    Q_INVOKABLE QString logEntry(const QDateTime &dt) const;

public Q_SLOTS:
    //! Removes every log file and reloads the list.
    void clear();

Q_SIGNALS:
    void logEntryCountChanged();

private:
    AuditLogUiControllerPrivate *const d;
};

} // namespace Vantora

#endif
