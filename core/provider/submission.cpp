#include "logging_p.h"
#include "provider_p.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

using namespace Vantora;

namespace {

constexpr int maximumRedirects = 19;
constexpr int transferTimeoutMSecs = 60 * 1000;
constexpr qint64 minuteMSecs = 60 * 1000;
constexpr int dayMinutes = 24 * 60;

QNetworkRequest submissionRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vantora/" MIRELO_VERSION));
    // Every redirect must reach our own handling: it counts them, re-sends the report
    // and refuses to leave https.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMSecs);
    return request;
}

} // namespace

QUrl ProviderPrivate::submissionUrl() const
{
    QUrl url = serverUrl;
    QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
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
    submissionTimer->start(qMax(dueIn, minTime));
}

void ProviderPrivate::submitProbe(const QUrl &url)
{
    QNetworkReply *reply = networkAccessManager->get(submissionRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { submitProbeFinished(reply); });
}

void ProviderPrivate::submitReport(const QUrl &url)
{
    QNetworkRequest request = submissionRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = networkAccessManager->post(request, jsonData(telemetryMode));
    QObject::connect(reply, &QNetworkReply::finished, q, [this, reply] { submitFinished(reply); });
}

void ProviderPrivate::submitProbeFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qCWarning(Log) << "failed to probe user feedback submission interface:" << reply->errorString()
                       << reply->readAll();
        scheduleRetry();
        return;
    }
    QUrl target;
    switch (followRedirect(reply, &target)) {
    case Redirect::Follow:
        submitProbe(target);
        return;
    case Redirect::Refused:
        scheduleRetry();
        return;
    case Redirect::Loop:
        return;
    case Redirect::None:
        submitReport(reply->url());
        return;
    }
}

void ProviderPrivate::submitFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        const int minutes = nextBackoffMinutes();
        qCWarning(Log) << "failed to submit user feedback:" << reply->errorString() << reply->readAll()
                       << ". Calling scheduleNextSubmission with minTime" << minutes << "minutes";
        scheduleNextSubmission(minutes * minuteMSecs);
        return;
    }
    QUrl target;
    switch (followRedirect(reply, &target)) {
    case Redirect::Follow:
        submitReport(target);
        return;
    case Redirect::Refused:
        scheduleRetry();
        return;
    case Redirect::Loop:
        return;
    case Redirect::None:
        break;
    }

    lastSubmitTime = now();
    writeProductValue(QStringLiteral("LastSubmission"), lastSubmitTime);
    writeAuditLog(lastSubmitTime);
    {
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

ProviderPrivate::Redirect ProviderPrivate::followRedirect(QNetworkReply *reply, QUrl *target)
{
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!redirect.isValid())
        return Redirect::None;
    *target = reply->url().resolved(redirect);
    if (reply->url().scheme() == QLatin1String("https") && target->scheme() != QLatin1String("https")) {
        qCWarning(Log) << "Refusing redirect from" << reply->url().toString() << "to" << target->toString()
                       << "which would leave https";
        return Redirect::Refused;
    }
    if (redirectCount++ < maximumRedirects)
        return Redirect::Follow;
    qCWarning(Log) << "Redirect loop on" << target->toString();
    return Redirect::Loop;
}

int ProviderPrivate::nextBackoffMinutes()
{
    // Past one submission interval a longer wait would hold the client back longer than
    // its regular schedule does.
    const int longest = qMax(1, submissionInterval) * dayMinutes;
    backoffIntervalMinutes = backoffIntervalMinutes == -1 ? 2 : qMin(backoffIntervalMinutes * 2, longest);
    return backoffIntervalMinutes;
}

void ProviderPrivate::scheduleRetry()
{
    scheduleNextSubmission(nextBackoffMinutes() * minuteMSecs);
}
