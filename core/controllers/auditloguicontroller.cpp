// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/provider.h>

#include "auditlogentrymodel_p.h"
#include "auditloguicontroller_p.h"
#include "common/auditlog_p.h"
#include "common/telemetrymode_p.h"
#include "common/pendingcatalogs_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <tuple>

using namespace Vantora;

namespace {

// What one log file holds for one data source.
struct LogRecord
{
    QString key;
    QString description;
    QString data;
    int mode = -1;
};

LogRecord logRecord(const QString &key, const QJsonObject &entry)
{
    LogRecord record;
    record.key = key;
    record.description = entry.value(AuditLog::descriptionKey).toString();
    const QJsonValue data = entry.value(AuditLog::dataKey);
    if (data.isObject())
        record.data = QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Indented));
    else if (data.isArray())
        record.data = QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Indented));
    record.mode = telemetryModeFromKey(entry.value(AuditLog::telemetryModeKey).toString());
    return record;
}

//! The name of the category a source with telemetry mode \a mode belongs to; empty for
//! NoTelemetry and for a mode the log does not name.
QString categoryText(int mode)
{
    switch (mode) {
    case Provider::BasicSystemInformation:
        return AuditLogUiController::tr("Basic System Information");
    case Provider::BasicUsageStatistics:
        return AuditLogUiController::tr("Basic Usage Statistics");
    case Provider::DetailedSystemInformation:
        return AuditLogUiController::tr("Detailed System Information");
    case Provider::DetailedUsageStatistics:
        return AuditLogUiController::tr("Detailed Usage Statistics");
    }
    return QString();
}

} // namespace

/*!
    \class Vantora::AuditLogUiController
    \inmodule MireloCore
    \inheaderfile MireloCore/auditloguicontroller.h
    \ingroup mirelo-core
    \brief Lets a user interface show what was sent to the feedback server, and delete
    the record of it.

    After every successful submission the provider writes what it sent into the audit
    log, one file per submission (see \l{The Audit Log}). The controller lists the logged
    submissions, newest first, in \l logEntryModel, renders one of them as HTML with
    logEntry(), and deletes them all with clear(). It never writes the log.

    The list is read when the controller is created and again after clear(); submissions
    made meanwhile appear in a controller created later. The widgets library's audit-log
    browser and the QML type AuditLogUiController build on it.

    \sa FeedbackConfigWidget
*/

/*!
    \property Vantora::AuditLogUiController::logEntryModel
    \brief the logged submissions, newest first.

    A list model with one row per logged submission: its local time as text, in the
    default locale's long format, under Qt::DisplayRole (role name \c display), and as a
    QDateTime under Qt::UserRole (role name \c data), which logEntry() takes.
*/

/*!
    \property Vantora::AuditLogUiController::hasLogEntries
    \brief whether any submission is logged.
*/

/*!
    Creates a controller with the given \a parent and reads the list of logged
    submissions.
*/

AuditLogUiController::AuditLogUiController(QObject *parent)
    : QObject(parent)
    , d(new AuditLogUiControllerPrivate)
{
    loadPendingCatalogs();
    d->path = AuditLog::directory() + QLatin1Char('/');
    d->model = new AuditLogEntryModel(d->path, this);
    connect(d->model, &QAbstractItemModel::modelReset, this, &AuditLogUiController::logEntryCountChanged);
}

/*!
    Destroys the controller; the log is left as it is.
*/

AuditLogUiController::~AuditLogUiController()
{
    delete d;
}

QAbstractItemModel *AuditLogUiController::logEntryModel() const
{
    return d->model;
}

bool AuditLogUiController::hasLogEntries() const
{
    return d->model->rowCount() != 0;
}

/*!
    Returns the submission logged for the time \a dt as HTML: for each data source, in
    ascending order of telemetry mode and then of identifier, its description, its
    category (the telemetry mode it was sent at), its identifier and the data sent, as
    indented JSON. Texts from the log are escaped, so they read exactly as they were sent.

    Returns a translated "Unable to open file" message, with the path and the reason,
    when there is no such file, and an empty string when the file holds no submission.
*/

QString AuditLogUiController::logEntry(const QDateTime &dt) const
{
    const QString fileName = d->path + AuditLog::fileName(dt);
    QFile file(fileName);
    if (!file.open(QFile::ReadOnly))
        return tr("Unable to open file %1: %2.").arg(fileName, file.errorString());

    const QJsonObject log = QJsonDocument::fromJson(file.readAll()).object();
    QList<LogRecord> records;
    records.reserve(log.size());
    for (auto it = log.constBegin(); it != log.constEnd(); ++it)
        records.push_back(logRecord(it.key(), it.value().toObject()));
    std::sort(records.begin(), records.end(),
              [](const LogRecord &a, const LogRecord &b) { return std::tie(a.mode, a.key) < std::tie(b.mode, b.key); });

    // The texts come from the application and its user (item names, property values):
    // escaped, they read exactly as they were sent.
    QString text;
    for (const LogRecord &record : std::as_const(records)) {
        text += QLatin1String("<b>") + record.description.toHtmlEscaped() + QLatin1String("</b><br/>");
        text += tr("Category: <i>%1</i><br/>").arg(categoryText(record.mode));
        text += tr("Key: <i>%1</i><br/>").arg(record.key.toHtmlEscaped());
        text += tr("Submitted data: <tt>%1</tt><br/><br/>").arg(record.data.toHtmlEscaped());
    }
    return text;
}

/*!
    Deletes every logged submission and reads the list again, which empties it and emits
    logEntryCountChanged(). Other files in the log's directory are left alone.
*/

void AuditLogUiController::clear()
{
    QDir directory(d->path);
    const QStringList names = AuditLog::fileNames(d->path);
    for (const QString &name : names)
        directory.remove(name);
    d->model->load();
}

/*!
    \fn void Vantora::AuditLogUiController::logEntryCountChanged()

    The list of logged submissions was read again, after clear().
*/

/*!
    \qmltype AuditLogUiController
    \inqmlmodule org.nordra.mirelo
    \nativetype Vantora::AuditLogUiController
    \brief Shows what was sent, in QML, and deletes the record of it.

    The element offers a Qt Quick page what the C++
    \l [CPP] {Vantora::AuditLogUiController}{AuditLogUiController} offers: the logged
    submissions as a model for a list or a combo box, each one rendered as rich text,
    and their deletion.

    \qml
    AuditLogUiController { id: auditLog }

    ComboBox {
        id: submission
        model: auditLog.logEntryModel
        textRole: "display"
        valueRole: "data"
    }
    Text {
        textFormat: Text.RichText
        text: submission.currentIndex >= 0 ? auditLog.logEntry(submission.currentValue) : ""
    }
    \endqml

    \sa {The Audit Log}
*/

/*!
    \qmlproperty QAbstractItemModel AuditLogUiController::logEntryModel
    \readonly

    The logged submissions, newest first: role \c display holds the time as text, role
    \c data the time as a date.
*/

/*!
    \qmlproperty bool AuditLogUiController::hasLogEntries
    \readonly

    Whether any submission is logged.
*/

/*!
    \qmlmethod string AuditLogUiController::logEntry(date dt)

    Returns the submission logged for \a dt as rich text.
*/

/*!
    \qmlmethod void AuditLogUiController::clear()

    Deletes every logged submission.
*/

/*!
    \qmlsignal AuditLogUiController::logEntryCountChanged()

    The list of logged submissions was read again, after clear().
*/
