// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// One full submission (probe, report, audit log, reset) against a local server, against a
// bare probe and POST of the same report measured in the same run, and the part of it the
// provider's own thread spends on its own work rather than waiting for the network.
// Submissions back to back meet the storage thread still syncing the last one's writes;
// they are timed so, and again with the storage thread idle at each start, in turn with the
// bare exchange. The provider's own steps are timed with a sync of the same file in
// flight, as back to back they are. Last, the longest pass of the event loop while the
// provider handles an answer full of survey offers.

#include "benchtiming.h"
#include "fixedsource.h"
#include "providertest.h"
#include "scriptedserver.h"
#include "testenvironment.h"

#include "provider/provider_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace Vantora;
using MireloBench::median;

namespace {

constexpr int runs = 300;
constexpr int warmUpRuns = 30;

qint64 threadCpuNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Samples
{
    std::vector<qint64> wall;
    std::vector<qint64> cpu;
};

//! Runs \a prepare untimed, then \a start and the event loop until \a done, and adds its
//! wall and thread CPU times to \a samples.
void measure(Samples &samples, const std::function<void()> &start, const std::function<bool()> &done,
             const std::function<void()> &prepare = {})
{
    if (prepare)
        prepare();
    QElapsedTimer wall;
    const qint64 cpuStart = threadCpuNanoseconds();
    wall.start();
    start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    samples.wall.push_back(wall.nsecsElapsed());
    samples.cpu.push_back(threadCpuNanoseconds() - cpuStart);
}

/*! An answer of the server of about \a bytes bytes with survey offers: empty ones, or
 *  offers of surveys whose target holds for nobody.
 */
QByteArray answerWithOffers(bool empty, qsizetype bytes)
{
    QByteArray answer = "{\"surveys\": [";
    const QByteArray offer =
        empty ? QByteArray("{}")
              : QByteArray("{\"uuid\": \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e\", \"url\": "
                           "\"https://survey.example.com/s\", \"target\": \"startCount.value < 0\"}");
    for (int i = 0; answer.size() + offer.size() + 3 < bytes; ++i)
        answer += (i ? "," : "") + offer;
    return answer + "]}";
}

//! Sources a typical application registers: the two counters and ten system facts.
void addSources(Provider &provider)
{
    provider.addDataSource(new StartCountSource);
    provider.addDataSource(new UsageTimeSource);
    for (int i = 0; i < 10; ++i) {
        const QVariantMap value{{QStringLiteral("name"), QStringLiteral("fact number %1").arg(i)},
                                {QStringLiteral("value"), i * 1000 + 7},
                                {QStringLiteral("ratio"), i / 7.0},
                                {QStringLiteral("enabled"), i % 2 == 0}};
        provider.addDataSource(
            new MireloTest::FixedSource(QStringLiteral("fact%1").arg(i), Provider::BasicSystemInformation, value));
    }
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationName(QStringLiteral("bench"));

    // The server answers on a thread of its own, so the provider's thread does only the
    // client's work.
    QThread serverThread;
    serverThread.start();
    std::unique_ptr<MireloTest::ScriptedServer> server;
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        &serverContext, [&] { server = std::make_unique<MireloTest::ScriptedServer>(); }, Qt::BlockingQueuedConnection);
    const QUrl serverUrl = server->url();

    Provider provider;
    addSources(provider);
    provider.setFeedbackServer(serverUrl);
    provider.setTelemetryMode(Provider::DetailedUsageStatistics);
    provider.setSubmissionInterval(1);
    auto d = ProviderPrivate::get(&provider);

    auto submit = [&] {
        d->submissionTimer->stop();
        provider.submit();
    };
    // The success path ends by scheduling the next submission a day ahead.
    auto submitted = [&] { return d->submissionTimer->isActive(); };

    // The same exchange without the provider: a GET, then a POST of a report of the same size.
    const QByteArray report = d->jsonData(provider.telemetryMode());
    const QUrl endpoint = d->submissionUrl();
    QNetworkAccessManager manager;
    bool exchanged = false;
    auto exchange = [&] {
        exchanged = false;
        QNetworkReply *probe = manager.get(QNetworkRequest(endpoint));
        QObject::connect(probe, &QNetworkReply::finished, &manager, [&, probe] {
            probe->deleteLater();
            QNetworkRequest request(probe->url());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QNetworkReply *post = manager.post(request, report);
            QObject::connect(post, &QNetworkReply::finished, &manager, [&, post] {
                post->deleteLater();
                post->readAll();
                exchanged = true;
            });
        });
    };

    // In turn: a submission with the storage thread idle at its start, one right after it
    // (meeting the storage thread still syncing the last one's writes), and the bare
    // exchange, which meets that sync too.
    Samples submissions, idleSubmissions, bare;
    for (int i = 0; i < warmUpRuns + runs; ++i) {
        if (i == warmUpRuns)
            submissions = idleSubmissions = bare = Samples();
        measure(idleSubmissions, submit, submitted, [&] { MireloTest::settle(&provider); });
        measure(submissions, submit, submitted);
        measure(bare, exchange, [&] { return exchanged; });
    }
    if (d->submitter->backoffMinutes() != -1) {
        std::fprintf(stderr, "submissions failed\n");
        return 1;
    }

    // The provider's own steps of the success path on its thread, one by one; the audit-log
    // file and the settings sync are written on the storage thread.
    std::vector<qint64> reportSteps, lastSubmissionSteps, auditLogSteps, resetSteps, ownWork;
    for (int i = 0; i < runs; ++i) {
        // A sync of the product store in flight, as the last submission left it.
        MireloTest::settle(&provider);
        d->productSettings->changed();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const Report sent = Report::build(provider.dataSources(), provider.telemetryMode());
        const QByteArray body = sent.toJson();
        reportSteps.push_back(timer.nsecsElapsed());
        const QDateTime now = ProviderPrivate::now();
        d->productSettings->setValue(QStringLiteral("LastSubmission"), now);
        lastSubmissionSteps.push_back(timer.nsecsElapsed() - reportSteps.back());
        d->storage.run([sent] { Q_UNUSED(sent.toAuditLogRecord()); });
        auditLogSteps.push_back(timer.nsecsElapsed() - reportSteps.back() - lastSubmissionSteps.back());
        d->forEachSourceGroup([](AbstractDataSource *source, QSettings *s) { source->reset(s); });
        d->productSettings->changed();
        ownWork.push_back(timer.nsecsElapsed());
        resetSteps.push_back(ownWork.back() - reportSteps.back() - lastSubmissionSteps.back() - auditLogSteps.back());
        Q_UNUSED(body);
    }
    QCoreApplication::processEvents();
    MireloTest::settle(&provider);

    const double submissionUs = median(submissions.wall) / 1000;
    const double bareUs = median(bare.wall) / 1000;
    const double ownUs = median(ownWork) / 1000;
    const double cpuUs = median(submissions.cpu) / 1000;
    const double bareCpuUs = median(bare.cpu) / 1000;
    std::printf("full submission, %d sources, back to back: median %.0f us; bare GET+POST of the same report %.0f us; "
                "ratio %.2f\n",
                int(provider.dataSources().size()), submissionUs, bareUs, submissionUs / bareUs);
    std::printf("full submission with the storage thread idle at its start: median %.0f us, ratio %.2f\n",
                median(idleSubmissions.wall) / 1000, median(idleSubmissions.wall) / double(median(bare.wall)));
    std::printf("provider's own steps, a sync in flight: median %.0f us = %.0f%% of a submission (report %.0f, "
                "LastSubmission %.0f, "
                "handing over the audit log %.0f, reset %.0f us)\n",
                ownUs, 100 * ownUs / submissionUs, median(reportSteps) / 1000, median(lastSubmissionSteps) / 1000,
                median(auditLogSteps) / 1000, median(resetSteps) / 1000);
    std::printf(
        "provider thread CPU per submission: median %.0f us (%.0f%% of a submission, goal <= 400); bare exchange "
        "%.0f us, so the provider's share %.0f us\n",
        cpuUs, 100 * cpuUs / submissionUs, bareCpuUs, cpuUs - bareCpuUs);

    // Answers with as many survey offers as the kept part of an answer holds: the longest
    // pass of the event loop while the provider handles one, against parsing it alone.
    provider.setSurveyInterval(0);
    for (const bool empty : {true, false}) {
        const QByteArray answer = answerWithOffers(empty, Submitter::maximumAnswerSize);
        QMetaObject::invokeMethod(
            &serverContext,
            [&] {
                server->setScript([answer](const MireloTest::RecordedRequest &request, int) {
                    return request.method == "POST" ? MireloTest::ScriptedResponse::json(answer)
                                                    : MireloTest::ScriptedResponse::ok();
                });
            },
            Qt::BlockingQueuedConnection);
        std::vector<qint64> longestPasses, handlings, parses;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer sincePass;
            qint64 longest = 0;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                longest = qMax(longest, sincePass.nsecsElapsed());
                sincePass.restart();
            });
            MireloTest::settle(&provider);
            ticker.start(0);
            sincePass.start();
            QElapsedTimer whole;
            whole.start();
            submit();
            while (!submitted())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            handlings.push_back(whole.nsecsElapsed());
            longestPasses.push_back(qMax(longest, sincePass.nsecsElapsed()));
            ticker.stop();
            QElapsedTimer parse;
            parse.start();
            const QJsonDocument parsed = QJsonDocument::fromJson(answer);
            parses.push_back(parse.nsecsElapsed());
        }
        std::printf("an answer of %lld bytes with %s: longest pass of the event loop %.1f ms (goal <= 50), the whole "
                    "submission %.1f ms; parsing the answer alone %.1f ms\n",
                    qint64(answer.size()), empty ? "empty offers" : "offers whose target holds for nobody",
                    median(longestPasses) / 1e6, median(handlings) / 1e6, median(parses) / 1e6);
    }

    QMetaObject::invokeMethod(
        &serverContext, [&] { server.reset(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
