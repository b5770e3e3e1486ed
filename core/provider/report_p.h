// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_REPORT_P_H
#define MIRELOCORE_REPORT_P_H

#include "common/autotestexport_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Vantora {

class AbstractDataSource;

//! What one submission says about one data source.
struct ReportEntry
{
    QString id;
    //! The value as sent: the JSON object or array made of the source's value when it was
    //! sampled.
    QJsonValue data;
    Provider::TelemetryMode mode = Provider::NoTelemetry;
    QString description;
};

/*! The values of one submission, sampled once: the body that is sent and the audit-log
 *  record are both made from it, so they agree exactly.
 */
class MIRELOCORE_AUTOTEST_EXPORT Report
{
public:
    //! Samples the active sources of \a sources that \a mode covers, in registration order;
    //! with NoTelemetry the report is empty.
    static Report build(const QList<AbstractDataSource *> &sources, Provider::TelemetryMode mode);

    //! Whether \a source may go into any report; warns when it may not.
    static bool isValidSource(const AbstractDataSource *source);
    //! A source's value as it goes into a report: a JSON object from a map, a JSON array
    //! from a list, and an undefined value for anything else.
    static QJsonValue sourceValueAsJson(const QVariant &value);

    //! The JSON document sent to the server: one member per source, its value.
    QByteArray toJson() const;
    //! The audit-log record of the report: per source its value, mode and description.
    QByteArray toAuditLogRecord() const;

    //! Later entries of the same identifier replace earlier ones, as in a JSON object.
    QList<ReportEntry> entries;
};

} // namespace Vantora

#endif
