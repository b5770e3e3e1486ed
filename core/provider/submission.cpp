/*
 * Sends the feedback report in two steps: a GET probe of the submission address, then a POST to
 * wherever the probe ended. submit() starts the chain; each finished handler repeats its request
 * at a redirect's target, goes on to the next step or, after an error, schedules a retry. The
 * steps share redirectCount, which submit() resets, and backoffIntervalMinutes, which grows with
 * failures and is cleared by a schedule with minTime 0. The data sources are reset after the
 * report was accepted, not before.
 */
#include "common/logging_p.h"
#include "provider_p.h"
#include "common/settings_p.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <limits>

using namespace Vantora;

namespace {

// One budget for a whole submission: the probe and the report count in the same redirectCount, so
// 12 redirects of the probe leave 7 for the report.
constexpr int maximumRedirects = 19;
constexpr qint64 minuteMSecs = 60 * 1000;
constexpr qint64 dayMinutes = 24 * 60;

QNetworkRequest submissionRequest(const QUrl &url, int transferTimeoutMSecs)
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

// A reply aborted by its timeout is closed and has no body to read.
QByteArray replyBody(QNetworkReply *reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

} // namespace

QUrl ProviderPrivate::submissionUrl() const
{
    QUrl url = serverUrl;
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // The path was read decoded and is set decoded, so a percent sign in productId is taken
    // literally and encoded. "/feedback" and "/feedback/" both give "/feedback/receiver/submit/"
    // plus the productId.
    url.setPath(path + QLatin1String("receiver/submit/") + productId, QUrl::DecodedMode);
    return url;
}

void ProviderPrivate::submit()
{
    if (!q->isEnabled()) {
        qCWarning(Log) << "Global kill switch is enabled";
        return;
    }
    if (productId.isEmpty()) {
        qCWarning(Log) << "No productId specified!";
        return;
    }
    if (!serverUrl.isValid()) {
        qCWarning(Log) << "No feedback server URL specified!";
        return;
    }
    if (!networkAccessManager)
        networkAccessManager = new QNetworkAccessManager(q);
    redirectCount = 0;
    submitProbe(submissionUrl());
}

void ProviderPrivate::scheduleNextSubmission(qint64 minTime)
{
    submissionTimer->stop();
    if (!q->isEnabled())
        return;
    if (submissionInterval <= 0)
        return;
    if (telemetryMode == Provider::NoTelemetry && surveyInterval < 0)
        return;
    if (minTime == 0)
        backoffIntervalMinutes = -1;

    qint64 dueIn = 0;
    if (lastSubmitTime.isValid())
        dueIn = now().msecsTo(lastSubmitTime.addDays(submissionInterval));
    // An overdue submission has a negative dueIn, so minTime decides: with an interval of 7 days,
    // a last report 8 days ago and a back-off of 2 minutes, the wait is 2 minutes. Had the last
    // report been 2 days ago, it would be 5 days.
    submissionTimer->start(qMax(dueIn, minTime));
}

void ProviderPrivate::submitProbe(const QUrl &url)
{
    QNetworkReply *reply = networkAccessManager->get(submissionRequest(url, transferTimeoutMSecs));
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { submitProbeFinished(reply); });
}

void ProviderPrivate::submitReport(const QUrl &url)
{
    QNetworkRequest request = submissionRequest(url, transferTimeoutMSecs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The body is built for each POST, so a redirected report calls jsonData() again.
    QNetworkReply *reply = networkAccessManager->post(request, jsonData(telemetryMode));
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { submitFinished(reply); });
}

void ProviderPrivate::submitProbeFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << "failed to probe user feedback submission interface:" << reply->errorString()
                       << replyBody(reply);
        scheduleRetry();
        return;
    }
    if (!handleRedirect(reply, &ProviderPrivate::submitProbe))
        submitReport(reply->url());
}

void ProviderPrivate::submitFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // Taken once and kept for both the warning and the schedule, because each call of
        // nextBackoffMinutes() moves the back-off on.
        const int minutes = nextBackoffMinutes();
        qCWarning(Log) << "failed to submit user feedback:" << reply->errorString() << replyBody(reply)
                       << ". Calling scheduleNextSubmission with minTime" << minutes << "minutes";
        scheduleNextSubmission(minutes * minuteMSecs);
        return;
    }
    // With the manual policy a redirect arrives without an error, so it must be sorted out before
    // the reply counts as an accepted report.
    if (handleRedirect(reply, &ProviderPrivate::submitReport))
        return;

    lastSubmitTime = now();
    writeProductValue(Settings::Key::lastSubmission, lastSubmitTime);
    writeAuditLog(lastSubmitTime);
    {
        // A failed attempt returns before this, which leaves the sources' data for the next
        // report. The block ends the settings object's life before the offers are handled.
        auto settings = productSettings();
        forEachSourceGroup(settings.get(), [](AbstractDataSource *source, QSettings *s) { source->reset(s); });
    }

    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    if (answer.contains(QLatin1String("surveys")) && surveyInterval >= 0) {
        const QJsonArray surveys = answer.value(QLatin1String("surveys")).toArray();
        qCDebug(Log) << "received" << surveys.size() << "surveys";
        for (const QJsonValue &offer : surveys) {
            if (selectSurvey(SurveyInfo::fromJson(offer.toObject())))
                break;
        }
    }

    scheduleNextSubmission(0);
}

// Answers true when the reply was a redirect, even a refused one; the caller must then leave the
// reply alone.
bool ProviderPrivate::handleRedirect(QNetworkReply *reply, void (ProviderPrivate::*resend)(const QUrl &))
{
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isValid())
        return false;
    const QUrl target = reply->url().resolved(redirect);
    if (reply->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        qCWarning(Log) << "Refusing redirect from" << reply->url().toString() << "to" << target.toString()
                       << "which would leave https";
        scheduleRetry();
    } else if (redirectCount++ < maximumRedirects) {
        (this->*resend)(target);
    } else {
        qCWarning(Log) << "Redirect loop on" << target.toString();
    }
    return true;
}

int ProviderPrivate::nextBackoffMinutes()
{
    // Past one submission interval a longer wait would hold the client back longer than
    // its regular schedule does.
    const qint64 longest = qMin<qint64>(qMax(1, submissionInterval) * dayMinutes, std::numeric_limits<int>::max());
    // -1 means no failure since the last reset. With an interval of 1 day the waits are 2, 4, 8
    // and so on to 1024 minutes, then 1440; doubling in 64 bits cannot overflow before the cap
    // applies.
    backoffIntervalMinutes = backoffIntervalMinutes == -1 ? 2 : int(qMin(backoffIntervalMinutes * qint64(2), longest));
    return backoffIntervalMinutes;
}

void ProviderPrivate::scheduleRetry()
{
    // The wait is at least 2 minutes, so minTime is not 0 here and the back-off survives the call.
    scheduleNextSubmission(nextBackoffMinutes() * minuteMSecs);
}
