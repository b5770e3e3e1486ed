#include "submitter_p.h"

#include "common/logging_p.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <limits>

using namespace Vantora;

namespace {

constexpr int maximumRedirects = 19;
constexpr qint64 dayMinutes = 24 * 60;

// A reply aborted by its timeout is closed and has no body to read.
QByteArray replyBody(QNetworkReply *reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

} // namespace

Submitter::Submitter(QObject *parent)
    : QObject(parent)
{
}

void Submitter::start(const QUrl &url, int submissionIntervalDays, ReportBody body)
{
    if (!network)
        network = new QNetworkAccessManager(this);
    makeBody = std::move(body);
    this->body.clear();
    intervalDays = submissionIntervalDays;
    redirectCount = 0;
    running = true;
    probe(url);
}

QNetworkRequest Submitter::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantora/" MIRELO_VERSION));
    // Every redirect must reach our own handling: it counts them, re-sends the report
    // and refuses to leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Without a timeout a server that never answers would keep the submission in flight
    // and the timer stopped for good.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    request.setTransferTimeout(std::chrono::milliseconds(transferTimeoutMSecs));
#else
    request.setTransferTimeout(transferTimeoutMSecs);
#endif
    return request;
}

void Submitter::probe(const QUrl &url)
{
    QNetworkReply *reply = network->get(request(url));
    connect(reply, &QNetworkReply::finished, this, [this, reply] { probeFinished(reply); });
}

void Submitter::probeFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << "failed to probe user feedback submission interface:" << reply->errorString()
                       << replyBody(reply);
        fail(nextBackoffMinutes());
        return;
    }
    if (!handleRedirect(reply, &Submitter::probe)) {
        // One report per submission: a redirected POST sends this same body again.
        body = makeBody();
        post(reply->url());
    }
}

void Submitter::post(const QUrl &url)
{
    QNetworkRequest request = this->request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { postFinished(reply); });
}

void Submitter::postFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        const int minutes = nextBackoffMinutes();
        qCWarning(Log) << "failed to submit user feedback:" << reply->errorString() << replyBody(reply)
                       << ". Calling scheduleNextSubmission with minTime" << minutes << "minutes";
        fail(minutes);
        return;
    }
    if (handleRedirect(reply, &Submitter::post))
        return;
    running = false;
    backoffIntervalMinutes = -1;
    Q_EMIT succeeded(reply->readAll());
}

bool Submitter::handleRedirect(QNetworkReply *reply, void (Submitter::*resend)(const QUrl &))
{
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isValid())
        return false;
    const QUrl target = reply->url().resolved(redirect);
    if (reply->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        qCWarning(Log) << "Refusing redirect from" << reply->url().toString() << "to" << target.toString()
                       << "which would leave https";
        fail(nextBackoffMinutes());
    } else if (redirectCount++ < maximumRedirects) {
        (this->*resend)(target);
    } else {
        // A loop is a failed attempt like any other: the next one comes after the back-off.
        qCWarning(Log) << "Redirect loop on" << target.toString();
        fail(nextBackoffMinutes());
    }
    return true;
}

int Submitter::nextBackoffMinutes()
{
    // Past one submission interval a longer wait would hold the client back longer than
    // its regular schedule does.
    const qint64 longest = qMin<qint64>(qMax(1, intervalDays) * dayMinutes, std::numeric_limits<int>::max());
    backoffIntervalMinutes = backoffIntervalMinutes == -1 ? 2 : int(qMin(backoffIntervalMinutes * qint64(2), longest));
    return backoffIntervalMinutes;
}

void Submitter::fail(int retryMinutes)
{
    running = false;
    Q_EMIT failed(retryMinutes);
}
