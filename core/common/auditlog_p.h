// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_AUDITLOG_P_H
#define MIRELOCORE_AUDITLOG_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Vantora {

/*! The local record of what was sent: one JSON file per successful submission in one
 *  directory, named after the time of the submission. The writer and the log browser both
 *  go through this class for the directory, the file names and the keys of the entries.
 */
class MIRELOCORE_AUTOTEST_EXPORT AuditLog
{
public:
    //! Keys of one source's entry.
    static inline const QString dataKey = QStringLiteral("data");
    static inline const QString descriptionKey = QStringLiteral("description");
    static inline const QString telemetryModeKey = QStringLiteral("telemetryMode");

    //! The application's audit-log directory, without a trailing slash.
    static QString directory();

    /*! The file name of a submission at \a time: "yyyyMMdd-hhmmss.log". A name with
     *  milliseconds ("yyyyMMdd-hhmmss-zzz.log") is used for a time with milliseconds, which
     *  keeps a second submission within the same second apart from the first.
     */
    static QString fileName(const QDateTime &time);
    //! The time a log file name stands for; invalid for any other name.
    static QDateTime timeOfFileName(const QString &name);
    //! The names of the files in \a directory that end in ".log", whatever the rest.
    static QStringList fileNames(const QString &directory);

    /*! Writes \a record, the JSON text of a submission made at \a time, into directory()
     *  and returns the path written, or an empty string after a warning. An existing record
     *  is never replaced: a record in a second already taken is named with milliseconds.
     *  The file appears whole or not at all.
     */
    static QString write(const QByteArray &record, const QDateTime &time);
};

} // namespace Vantora

#endif
