// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "submitter_p.h"

#include "httpdate_p.h"

#include "common/clock_p.h"
#include "common/logging_p.h"

#include <MireloCore/mirelocore_version.h>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Vantora;

namespace {

constexpr int maximumRedirects = 19;
constexpr qint64 dayMinutes = 24 * 60;
//! How much of an error answer the warning quotes.
constexpr int excerptSize = 200;
constexpr qint64 readBufferSize = 64 * 1024;

/*! Keeps no cookies: a server could otherwise link the reports of one installation by
 *  the cookies it set.
 */
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

qint64 Submitter::retryAfterSeconds(const QByteArray &value, const QDateTime &now)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return -1;
    if (std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
        bool fits = false;
        const qint64 seconds = text.toLongLong(&fits);
        // A number too large to hold asks for a longer pause than any that is kept.
        return fits ? seconds : std::numeric_limits<qint64>::max();
    }
    const QDateTime date = parseHttpDate(text, now);
    if (!date.isValid())
        return -1;
    return qMax<qint64>(0, now.secsTo(date));
}

namespace {

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

Submitter::Submitter(QObject *parent)
    : QObject(parent)
{
    deadlineTimer.setSingleShot(true);
    connect(&deadlineTimer, &QTimer::timeout, this, [this] {
        if (!reply)
            return;
        deadlinePassed = true;
        reply->abort();
    });
}

Submitter::~Submitter()
{
    // Deleted from a handler of this submitter's own signals, while a reply is still
    // emitting finished(): the network access and its replies go on the next pass instead.
    if (handlingReply && network) {
        network->setParent(nullptr);
        network->deleteLater();
    }
}

bool Submitter::start(const QUrl &url, int submissionIntervalDays, ReportMaker maker)
{
    if (running) {
        qCDebug(Log) << "A submission is already running";
        return false;
    }
    if (!network) {
        network = new QNetworkAccessManager(this);
        network->setCookieJar(new NoCookieJar(network));
    }
    makeReport = std::move(maker);
    report = Report();
    body.clear();
    intervalDays = submissionIntervalDays;
    redirectCount = 0;
    running = true;
    send(Stage::Probe, url);
    return true;
}

QNetworkRequest Submitter::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantora/" MIRELO_VERSION_STRING));
    // Every redirect must reach our own handling: it counts them, re-sends the report
    // and refuses to leave http(s) or to fall from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Without a timeout a server that never answers would keep the submission in flight
    // and the timer stopped for good.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    request.setTransferTimeout(std::chrono::milliseconds(transferTimeoutMSecs));
#else
    request.setTransferTimeout(transferTimeoutMSecs);
#endif
    return request;
}

void Submitter::send(Stage next, const QUrl &url)
{
    stage = next;
    answer.clear();
    answerTooLarge = false;
    errorExcerpt.clear();
    bodySize = 0;
    deadlinePassed = false;
    if (stage == Stage::Probe) {
        reply = network->get(request(url));
    } else {
        QNetworkRequest post = request(url);
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        reply = network->post(post, body);
    }
    // Reading no faster than this thread takes the data in keeps an endless body from
    // piling up between the network thread and here.
    reply->setReadBufferSize(readBufferSize);
    connect(reply, &QNetworkReply::readyRead, this, [this, from = reply.data()] { collect(from); });
    connect(reply, &QNetworkReply::finished, this, &Submitter::finished);
    deadlineTimer.start(deadlineMSecs);
}

void Submitter::collect(QNetworkReply *from)
{
    const QByteArray chunk = from->readAll();
    bodySize += chunk.size();
    if (errorExcerpt.size() < excerptSize)
        errorExcerpt += chunk.left(excerptSize - errorExcerpt.size());
    // The probe's body is never used: nothing of it is kept.
    if (stage == Stage::Probe || answerTooLarge)
        return;
    if (answer.size() + chunk.size() > maximumAnswerSize) {
        answerTooLarge = true;
        answer.clear();
        return;
    }
    answer += chunk;
}

void Submitter::finished()
{
    QNetworkReply *done = reply;
    reply = nullptr;
    done->deleteLater();
    deadlineTimer.stop();
    // The handlers of succeeded() and failed() may delete this submitter.
    handlingReply = true;
    const auto endHandling = qScopeGuard([self = QPointer<Submitter>(this)] {
        if (self)
            self->handlingReply = false;
    });
    if (done->isOpen())
        collect(done);

    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirects = done->error() == QNetworkReply::NoError && status >= 300 && status < 400;
    if (done->error() != QNetworkReply::NoError || redirects) {
        if (redirects) {
            handleRedirect(done, status);
            return;
        }
        const QString reason =
            deadlinePassed ? QStringLiteral("no complete answer within %1 ms").arg(deadlineMSecs) : done->errorString();
        QByteArray excerpt = errorExcerpt;
        if (bodySize > excerpt.size())
            excerpt += "...";
        const int minutes = retryMinutesAfter(done);
        if (stage == Stage::Probe) {
            qCWarning(Log) << "failed to probe user feedback submission interface:" << reason << excerpt;
            fail(minutes);
        } else {
            qCWarning(Log) << "failed to submit user feedback:" << reason << excerpt
                           << ". Calling scheduleNextSubmission with minTime" << minutes << "minutes";
            fail(minutes);
        }
        return;
    }

    if (stage == Stage::Probe) {
        // One report per submission: a redirected POST sends this same body again.
        report = makeReport();
        body = report.toJson();
        send(Stage::Report, done->url());
        return;
    }
    if (answerTooLarge)
        qCWarning(Log) << "The answer to the report is larger than" << maximumAnswerSize
                       << "bytes; its survey offers are ignored";
    running = false;
    backoffIntervalMinutes = -1;
    body.clear();
    Q_EMIT succeeded(std::exchange(report, Report()), answerTooLarge ? QByteArray() : answer);
}

void Submitter::handleRedirect(QNetworkReply *done, int status)
{
    const QUrl redirect = done->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isValid()) {
        // The server took nothing: a failed attempt, not an accepted report.
        qCWarning(Log) << "Redirect" << status << "from" << done->url().toString() << "names no Location";
        fail(nextBackoffMinutes());
        return;
    }
    const QUrl target = done->url().resolved(redirect);
    if (!isHttp(target)) {
        qCWarning(Log) << "Refusing redirect from" << done->url().toString() << "to" << target.toString()
                       << "which is not http or https";
        fail(nextBackoffMinutes());
    } else if (done->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        qCWarning(Log) << "Refusing redirect from" << done->url().toString() << "to" << target.toString()
                       << "which would leave https";
        fail(nextBackoffMinutes());
    } else if (redirectCount++ < maximumRedirects) {
        send(stage, target);
    } else {
        // A loop is a failed attempt like any other: the next one comes after the back-off.
        qCWarning(Log) << "Redirect loop on" << target.toString();
        fail(nextBackoffMinutes());
    }
}

qint64 Submitter::longestWaitMinutes() const
{
    // Past one submission interval a longer wait would hold the client back longer than
    // its regular schedule does.
    return qMin<qint64>(qMax(1, intervalDays) * dayMinutes, std::numeric_limits<int>::max());
}

int Submitter::nextBackoffMinutes()
{
    backoffIntervalMinutes =
        backoffIntervalMinutes == -1 ? 2 : int(qMin(backoffIntervalMinutes * qint64(2), longestWaitMinutes()));
    return backoffIntervalMinutes;
}

int Submitter::retryMinutesAfter(const QNetworkReply *done)
{
    const int backoff = nextBackoffMinutes();
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only an overloaded or rate-limiting server's pause is honoured; elsewhere the header
    // means nothing for us.
    if (status != 429 && status != 503)
        return backoff;
    const qint64 pauseSeconds = retryAfterSeconds(done->rawHeader("Retry-After"), Clock::current()->now());
    if (pauseSeconds <= 0)
        return backoff;
    const qint64 pauseMinutes = qMin(pauseSeconds / 60 + (pauseSeconds % 60 != 0), longestWaitMinutes());
    return int(qMax<qint64>(backoff, pauseMinutes));
}

void Submitter::fail(int retryMinutes)
{
    running = false;
    Q_EMIT failed(retryMinutes);
}
