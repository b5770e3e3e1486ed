// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SUBMITTER_P_H
#define MIRELOCORE_SUBMITTER_P_H

#include "report_p.h"

#include "common/autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace Vantora {

/*! One exchange with the feedback server: a GET probe of the submission address, then a
 *  POST of the report to wherever the probe ended, following redirects with a limit, to
 *  http and https only and never from https to http. One exchange runs at a time. Each
 *  request fails after a time without any data and after an overall deadline; the probe's
 *  body is thrown away as it arrives and at most 1 MiB of the report's answer is kept.
 *  Also keeps the back-off between failed attempts, and honours a server's Retry-After.
 *  The report of a submission belongs to it: made when the probe has succeeded, sent, and
 *  handed back with succeeded(), so that the audit log records exactly what was sent.
 */
class MIRELOCORE_AUTOTEST_EXPORT Submitter : public QObject
{
    Q_OBJECT
public:
    //! Makes the report; called once per submission, when the probe has succeeded.
    using ReportMaker = std::function<Report()>;

    //! The most of the report's answer that is kept.
    static constexpr qint64 maximumAnswerSize = 1024 * 1024;

    explicit Submitter(QObject *parent = nullptr);
    ~Submitter() override;

    /*! Probes \a url and posts the report \a makeReport makes; ends with succeeded() or failed().
     *  \a submissionIntervalDays bounds the back-off of a failure. Answers false, and
     *  starts nothing, while an exchange is running.
     */
    bool start(const QUrl &url, int submissionIntervalDays, ReportMaker makeReport);
    bool isRunning() const { return running; }

    //! How long a request may go without any data exchanged before it fails.
    int transferTimeout() const { return transferTimeoutMSecs; }
    void setTransferTimeout(int msecs) { transferTimeoutMSecs = msecs; }
    //! How long a request may take from its start, however steadily data arrives.
    int deadline() const { return deadlineMSecs; }
    void setDeadline(int msecs) { deadlineMSecs = msecs; }

    //! The wait after the last failure in minutes; -1 before the first.
    int backoffMinutes() const { return backoffIntervalMinutes; }
    //! Grows the back-off after a failure (from 2 minutes, doubling, up to one submission
    //! interval) and returns it in minutes.
    int nextBackoffMinutes();
    void resetBackoff() { backoffIntervalMinutes = -1; }
    /*! The pause a Retry-After header value \a value asks for, in seconds from \a now: a
     *  number of seconds (the largest qint64 for a number past it) or an HTTP date; -1 when
     *  it is neither.
     */
    static qint64 retryAfterSeconds(const QByteArray &value, const QDateTime &now);

    //! Made on the first submission.
    QNetworkAccessManager *networkAccessManager() const { return network; }
    //! The redirects followed in the current submission.
    int redirects() const { return redirectCount; }

Q_SIGNALS:
    //! The server took \a report; \a answer is the body of its answer, empty when it was
    //! larger than maximumAnswerSize.
    void succeeded(const Vantora::Report &report, const QByteArray &answer);
    //! The attempt failed; the next one is due in \a retryMinutes: the back-off, or longer
    //! when the server asked for a longer pause.
    void failed(int retryMinutes);

private:
    enum class Stage {
        Probe,
        Report
    };

    QNetworkRequest request(const QUrl &url) const;
    void send(Stage stage, const QUrl &url);
    void collect(QNetworkReply *from);
    void finished();
    //! Follows the redirect \a done answered with \a status, or fails.
    void handleRedirect(QNetworkReply *done, int status);
    void fail(int retryMinutes);
    qint64 longestWaitMinutes() const;
    //! The back-off after \a done failed, stretched to the pause its Retry-After asks for.
    int retryMinutesAfter(const QNetworkReply *done);

    QNetworkAccessManager *network = nullptr;
    QPointer<QNetworkReply> reply;
    Stage stage = Stage::Probe;
    QTimer deadlineTimer;
    bool deadlinePassed = false;
    //! The kept part of the report's answer, and whether it was larger.
    QByteArray answer;
    bool answerTooLarge = false;
    //! An excerpt of the body of an answer that is an error, for the warning.
    QByteArray errorExcerpt;
    qint64 bodySize = 0;
    ReportMaker makeReport;
    Report report;
    QByteArray body;
    bool running = false;
    bool handlingReply = false;
    int intervalDays = 0;
    int redirectCount = 0;
    int backoffIntervalMinutes = -1;
    int transferTimeoutMSecs = 60 * 1000;
    int deadlineMSecs = 60 * 1000;
};

} // namespace Vantora

#endif
