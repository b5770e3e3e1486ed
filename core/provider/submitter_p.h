#ifndef MIRELOCORE_SUBMITTER_P_H
#define MIRELOCORE_SUBMITTER_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace Vantora {

/*! One exchange with the feedback server: a GET probe of the submission address, then a
 *  POST of the report to wherever the probe ended, following redirects with a limit and
 *  never from https to anything else. Each request fails after a time without any data.
 *  Also keeps the back-off between failed attempts.
 */
class MIRELOCORE_AUTOTEST_EXPORT Submitter : public QObject
{
    Q_OBJECT
public:
    //! Makes the body of the report; called once per submission, when the probe has succeeded.
    using ReportBody = std::function<QByteArray()>;

    explicit Submitter(QObject *parent = nullptr);

    /*! Probes \a url and posts the body \a body makes; ends with succeeded() or failed().
     *  \a submissionIntervalDays bounds the back-off of a failure.
     */
    void start(const QUrl &url, int submissionIntervalDays, ReportBody body);
    bool isRunning() const { return running; }

    //! How long a request may go without any data exchanged before it fails.
    int transferTimeout() const { return transferTimeoutMSecs; }
    void setTransferTimeout(int msecs) { transferTimeoutMSecs = msecs; }

    //! The wait after the last failure in minutes; -1 before the first.
    int backoffMinutes() const { return backoffIntervalMinutes; }
    //! Grows the back-off after a failure (from 2 minutes, doubling, up to one submission
    //! interval) and returns it in minutes.
    int nextBackoffMinutes();
    void resetBackoff() { backoffIntervalMinutes = -1; }

    //! Made on the first submission.
    QNetworkAccessManager *networkAccessManager() const { return network; }
    //! The redirects followed in the current submission.
    int redirects() const { return redirectCount; }

Q_SIGNALS:
    //! The server took the report; \a answer is the body of its answer.
    void succeeded(const QByteArray &answer);
    //! The attempt failed; the next one is due in \a retryMinutes.
    void failed(int retryMinutes);

private:
    QNetworkRequest request(const QUrl &url) const;
    void probe(const QUrl &url);
    void probeFinished(QNetworkReply *reply);
    void post(const QUrl &url);
    void postFinished(QNetworkReply *reply);
    //! Deals with \a reply if it redirects and then answers true.
    bool handleRedirect(QNetworkReply *reply, void (Submitter::*resend)(const QUrl &));
    void fail(int retryMinutes);

    QNetworkAccessManager *network = nullptr;
    ReportBody makeBody;
    QByteArray body;
    bool running = false;
    int intervalDays = 0;
    int redirectCount = 0;
    int backoffIntervalMinutes = -1;
    int transferTimeoutMSecs = 60 * 1000;
};

} // namespace Vantora

#endif
