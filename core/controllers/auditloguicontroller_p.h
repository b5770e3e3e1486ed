// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUDITLOGUICONTROLLER_P_H
#define MIRELOCORE_AUDITLOGUICONTROLLER_P_H

#include <QtCore/QString>

namespace Vantora {

class AuditLogEntryModel;

class AuditLogUiControllerPrivate
{
public:
    //! The audit-log directory, with a trailing slash.
    QString path;
    AuditLogEntryModel *model = nullptr;
};

} // namespace Vantora

#endif
