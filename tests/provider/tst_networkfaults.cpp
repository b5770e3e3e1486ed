// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The provider against servers that answer slowly, endlessly, hugely or deceptively.

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "scriptedserver.h"
#include "testenvironment.h"

#include "common/auditlog_p.h"
#include "provider/provider_p.h"
#include "provider/submitter_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

using namespace Vantora;
using MireloTest::methodsOf;
using MireloTest::RecordedRequest;
using MireloTest::ScriptedResponse;
using MireloTest::ScriptedServer;

namespace {

// Delays are compared in milliseconds. A failed submission is tried again after 2 minutes and an
// accepted one is followed by the next after 7 days, which is how most tests tell the outcome.
constexpr qint64 minute = 60 * 1000;
constexpr qint64 day = 24 * 60 * minute;

//! A provider with one source, due at once, talking to \a server.
struct Client
{
    // A survey interval of -1 takes no surveys and 0 takes every one. No event loop runs in here,
    // so a test can still attach its spies or stop the timer before the submission that is due
    // begins.
    explicit Client(const QUrl &server, int surveyInterval = -1)
        : provider(new Provider)
    {
        d = ProviderPrivate::get(provider);
        source = new MireloTest::FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation,
                                             MireloTest::valueMap(42));
        provider->addDataSource(source);
        provider->setFeedbackServer(server);
        provider->setTelemetryMode(Provider::BasicSystemInformation);
        provider->setSurveyInterval(surveyInterval);
        provider->setSubmissionInterval(7);
    }
    // A test may have deleted the provider already. The pointer is null then, and deleting null
    // does nothing.
    ~Client() { delete provider; }

    qint64 scheduled() const { return MireloTest::scheduledDelay(d->submissionTimer); }

    // Becomes null by itself when the provider is deleted. The two raw pointers below do not, so
    // neither may be used once this one is null.
    QPointer<Provider> provider;
    ProviderPrivate *d;
    MireloTest::FixedSource *source;
};

//! Answers the probe with \a probe and the report with \a report.
ScriptedServer::Script answer(const ScriptedResponse &probe, const ScriptedResponse &report)
{
    // The method alone tells the two steps apart, so repeated submissions get the same answers
    // again. The responses are captured by value because the script is used after this function
    // has returned.
    return [probe, report](const RecordedRequest &request, int) { return request.method == "POST" ? report : probe; };
}

// Builds one offer for each address. The position becomes the last digit of the identifier, so the
// first offer ends in "4d50", a value that a warning expected further down contains. Ten addresses
// at most keep the identifiers well-formed, and the addresses go in unescaped, so they must not
// contain quotes or backslashes.
QByteArray surveysAnswer(const QStringList &urls)
{
    QByteArray offers;
    for (int i = 0; i < urls.size(); ++i) {
        if (i)
            offers += ',';
        offers += "{\"uuid\": \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5" + QByteArray::number(i) + "\", \"url\": \""
                  + urls.at(i).toUtf8() + "\"}";
    }
    return "{\"surveys\": [" + offers + "]}";
}

} // namespace

// Runs a submitter or a whole provider against a local server whose answers are scripted. A
// submission is a GET probe followed by a POST with the report, and most tests let one of the two
// go wrong. The outcome is then read from the methods the server recorded, the delay until the
// next submission and the number of times the source was reset, which happens once a report was
// accepted.
class tst_NetworkFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ScriptedServer::trustTestCertificate(); }
    void init() { MireloTest::startFresh(); }

    // A body sent a byte at a time is never silent, but it does not outlast the deadline.
    void slowAnswerMeetsTheDeadline_data()
    {
        QTest::addColumn<bool>("atReport");
        QTest::addColumn<QString>("warning");
        QTest::addRow("probe")
            << false
            << "^failed to probe user feedback submission interface: \"no complete answer within 400 ms\" \"x+\"$";
        QTest::addRow("report") << true
                                << "^failed to submit user feedback: \"no complete answer within 400 ms\" \"x+\" . "
                                   "Calling scheduleNextSubmission with minTime 2 minutes$";
    }

    // The same slow body is sent once to the probe and once to the report. Both end in a failure
    // with a wait of 2 minutes, but a failed probe means that the report is not sent at all.
    void slowAnswerMeetsTheDeadline()
    {
        QFETCH(bool, atReport);
        QFETCH(QString, warning);
        ScriptedServer server;
        server.setScript(atReport ? answer(ScriptedResponse::ok(), ScriptedResponse::drip(20))
                                  : answer(ScriptedResponse::drip(20), ScriptedResponse::ok()));
        Submitter submitter;
        QCOMPARE(submitter.deadline(), 60 * 1000);
        // Shorter than the deadline on purpose. A silent connection would end after 300 ms, but
        // each arriving byte starts that wait anew, so the 400 ms of the deadline have to end this
        // one, as the warning states.
        submitter.setTransferTimeout(300);
        submitter.setDeadline(400);
        QSignalSpy failed(&submitter, &Submitter::failed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(submitter.start(server.url(QStringLiteral("/receiver/submit/app")), 7, [] { return Report(); }));
        QVERIFY(failed.wait());
        // The argument of the signal is the wait in minutes before the next attempt.
        QCOMPARE(failed.at(0).at(0).toInt(), 2);
        QCOMPARE(server.requests().size(), atReport ? 2 : 1);
        QVERIFY(!submitter.isRunning());
    }

    // The probe's body is thrown away as it arrives, however much of it comes.
    void endlessProbeBodyIsNotKept()
    {
        ScriptedServer server;
        server.setScript(answer(ScriptedResponse::endless(), ScriptedResponse::ok()));
        Submitter submitter;
        submitter.setDeadline(1000);
        QSignalSpy failed(&submitter, &Submitter::failed);
        QNetworkReply *probe = nullptr;
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^failed to probe user feedback submission interface: "
                                                            "\"no complete answer within 1000 ms\" \"y+\\.\\.\\.\"$")));
        submitter.start(server.url(), 7, [] { return Report(); });
        // The replies of a network access manager are its children. This is looked up before the
        // event loop runs, while the probe is the one request there is.
        probe = submitter.networkAccessManager()->findChild<QNetworkReply *>();
        QVERIFY(probe);
        qint64 received = 0;
        qint64 mostHeld = 0;
        connect(probe, &QNetworkReply::downloadProgress, this, [&](qint64 bytes) {
            received = bytes;
            // Samples how much unread data the reply holds at each progress report and keeps the
            // largest amount. The total alone would not show whether the body is discarded.
            mostHeld = qMax(mostHeld, probe->bytesAvailable());
        });
        QVERIFY(failed.wait(5000));
        // Makes the next check meaningful: with little data received, a small amount held would
        // prove nothing.
        QVERIFY2(received > 8 * 1024 * 1024, qPrintable(QStringLiteral("only %1 bytes came").arg(received)));
        // What arrived was never held beyond one read.
        QVERIFY2(mostHeld <= 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes held of %2").arg(mostHeld).arg(received)));
    }

    void hugeAnswerToTheReport_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("accepted") << 200;
        QTest::addRow("server error") << 500;
    }

    // At most 1 MiB of the answer is kept, and a warning quotes only the start of it.
    void hugeAnswerToTheReport()
    {
        QFETCH(int, status);
        MireloTest::FakeClock clock;
        ScriptedServer server;
        QByteArray body = surveysAnswer({QStringLiteral("https://survey.example.com/s")});
        // Takes off the closing brace so that the padding can follow as another member. The body
        // stays valid JSON with a proper offer in front, so its size of more than 2 MiB is the one
        // reason to ignore it.
        body.chop(1);
        body += ", \"padding\": \"" + QByteArray(2 * 1024 * 1024, 'y') + "\"}";
        server.setScript(answer(ScriptedResponse::ok(),
                                status == 200 ? ScriptedResponse::json(body) : ScriptedResponse::error(status, body)));
        if (status == 200) {
            QTest::ignoreMessage(
                QtWarningMsg, "The answer to the report is larger than 1048576 bytes; its survey offers are ignored");
        } else {
            // The body appears in the warning as quoted text, hence the escaped backslash before
            // the quote. The range of 190 to 300 characters limits how much of the body may be
            // quoted before the dots.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^failed to submit user feedback: \"[^\"]+Internal Server Error\" "
                                                   "\"\\{\\\\\"surveys.{190,300}\\.\\.\\.\" . Calling "
                                                   "scheduleNextSubmission with minTime 2 minutes$")));
        }
        // Takes every survey, so the missing signal below cannot be due to the user's setting.
        Client client(server.url(), 0);
        QSignalSpy surveys(client.provider.data(), &Provider::surveyAvailable);
        QTRY_COMPARE(client.scheduled(), status == 200 ? 7 * day : 2 * minute);
        // With status 200 the report counts as delivered even though the answer was too large: the
        // source is reset and the next submission is a week away. With status 500 the counters are
        // kept for the next attempt.
        QCOMPARE(client.source->resetCalls, status == 200 ? 1 : 0);
        QCOMPARE(surveys.count(), 0);
    }

    // A redirect that names no new address took nothing: nothing is recorded as sent.
    void redirectWithoutLocation_data()
    {
        QTest::addColumn<bool>("atReport");
        QTest::addRow("probe") << false;
        QTest::addRow("report") << true;
    }

    // Sends a 302 without a Location to either step. The submission counts as failed, so the
    // source keeps its values and the time of the last submission stays unset.
    void redirectWithoutLocation()
    {
        QFETCH(bool, atReport);
        ScriptedServer server;
        server.setScript(atReport ? answer(ScriptedResponse::ok(), ScriptedResponse::error(302))
                                  : answer(ScriptedResponse::error(302), ScriptedResponse::ok()));
        const QString from = server.url(QStringLiteral("/receiver/submit/org.example.app")).toString();
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Redirect 302 from \"%1\" names no Location").arg(from)));
        Client client(server.url());
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        QCOMPARE(methodsOf(server.requests()), atReport ? QStringLiteral("GET POST") : QStringLiteral("GET"));
        QCOMPARE(client.source->resetCalls, 0);
        // The time is checked in memory and in the stored settings, because a stored one would
        // make the next start believe that the report had arrived.
        QVERIFY(!client.d->lastSubmitTime.isValid());
        QVERIFY(!MireloTest::productValue(QStringLiteral("LastSubmission")).isValid());
        MireloTest::settle(client.provider);
        QVERIFY(QDir(AuditLog::directory()).entryList(QDir::Files).isEmpty());
    }

    void redirectOutsideTheWeb_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::addRow("data") << QByteArray("data:text/plain,hello");
        QTest::addRow("file") << QByteArray("file:///etc/hostname");
        QTest::addRow("ftp") << QByteArray("ftp://127.0.0.1/upload");
    }

    // Only http and https are followed: a local path is never opened.
    void redirectOutsideTheWeb()
    {
        // The redirect comes with the probe, so a refusal ends the submission before the report is
        // sent; the server sees a single GET.
        QFETCH(QByteArray, location);
        ScriptedServer server;
        server.setScript(answer(ScriptedResponse::redirect(302, location), ScriptedResponse::ok()));
        const QString from = server.url(QStringLiteral("/receiver/submit/org.example.app")).toString();
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(QStringLiteral("Refusing redirect from \"%1\" to \"%2\" which is not http or https")
                           .arg(from, QUrl::fromEncoded(location).toString())));
        Client client(server.url());
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        QCOMPARE(methodsOf(server.requests()), QStringLiteral("GET"));
        QCOMPARE(client.source->resetCalls, 0);
    }

    // Nothing a server sets comes back: its reports cannot be linked by cookies.
    void cookiesAreNeverSent()
    {
        ScriptedServer server;
        ScriptedResponse probe = ScriptedResponse::ok();
        // This cookie could come back with the report that follows at once, while the one set by
        // the report could first come back with the next probe. That is why the test needs two
        // submissions.
        probe.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("id=installation-1; Path=/")});
        ScriptedResponse report = ScriptedResponse::ok();
        report.headers.append({QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("seen=1; Path=/")});
        server.setScript(answer(probe, report));
        Client client(server.url());
        QTRY_COMPARE(client.source->resetCalls, 1);
        // Submits directly, since the next planned submission is a week away. The wait before it
        // matters: while a submission runs, a further one is not started.
        client.provider->submit();
        QTRY_COMPARE(client.source->resetCalls, 2);
        QCOMPARE(methodsOf(server.requests()), QStringLiteral("GET POST GET POST"));
        for (const RecordedRequest &request : server.requests())
            QCOMPARE(request.header("Cookie"), QByteArray());
    }

    // A change that reschedules while a submission runs does not start a second one.
    void oneSubmissionAtATime()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        Client client(server.url());
        // The client is due at once, so its own timer could start a submission too. With the timer
        // stopped, the calls below are the only cause.
        client.d->submissionTimer->stop();
        client.provider->submit();
        // Changing the mode plans the next submission again. No event loop has run since submit(),
        // so the first one is certainly still under way here and at the second call.
        client.provider->setTelemetryMode(Provider::DetailedUsageStatistics);
        client.provider->submit();
        QTRY_COMPARE(client.source->resetCalls, 1);
        QTRY_COMPARE(client.scheduled(), 7 * day);
        // One probe and one report, although a submission was asked for twice and replanned in
        // between.
        QCOMPARE(methodsOf(server.requests()), QStringLiteral("GET POST"));
    }

    void onlyWebSurveysAreOffered_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("scheme");
        QTest::addRow("file") << "file:///tmp/survey.html"
                              << "file";
        QTest::addRow("javascript") << "javascript:alert(1)"
                                    << "javascript";
        QTest::addRow("data") << "data:text/html,<b>hi</b>"
                              << "data";
    }

    // The refused offer comes first and a usable one second. That shows that a refused address is
    // skipped with a warning and the rest of the list is still looked at.
    void onlyWebSurveysAreOffered()
    {
        QFETCH(QString, url);
        QFETCH(QString, scheme);
        MireloTest::FakeClock clock;
        ScriptedServer server;
        server.setScript(answer(ScriptedResponse::ok(), ScriptedResponse::json(surveysAnswer(
                                                            {url, QStringLiteral("https://survey.example.com/s")}))));
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Ignoring survey \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d50\" with URL "
                                                    "scheme \"%1\"")
                                         .arg(scheme)));
        Client client(server.url(), 0);
        QSignalSpy surveys(client.provider.data(), &Provider::surveyAvailable);
        QTRY_COMPARE(client.scheduled(), 7 * day);
        // Exactly one signal, carrying the address of the second offer.
        QCOMPARE(surveys.count(), 1);
        QCOMPARE(surveys.at(0).at(0).value<SurveyInfo>().url(), QUrl(QStringLiteral("https://survey.example.com/s")));
    }

    void deletedFromTheSurveyHandler_data()
    {
        QTest::addColumn<bool>("later");
        QTest::addRow("delete") << false;
        QTest::addRow("deleteLater") << true;
    }

    // What a handler does with the provider is the application's business: the provider
    // touches nothing of itself after telling of the survey.
    void deletedFromTheSurveyHandler()
    {
        // Deletes the provider while it is emitting its own signal, either immediately or on a
        // later pass of the event loop.
        QFETCH(bool, later);
        ScriptedServer server;
        server.setScript(answer(ScriptedResponse::ok(),
                                ScriptedResponse::json(surveysAnswer({QStringLiteral("https://s.example.com/")}))));
        Client client(server.url(), 0);
        // Attached before the handler, and slots run in the order of their connection, so the
        // survey is counted before the provider is gone. The spy keeps its record after that.
        QSignalSpy surveys(client.provider.data(), &Provider::surveyAvailable);
        connect(client.provider, &Provider::surveyAvailable, this, [&] {
            if (later)
                client.provider->deleteLater();
            else
                delete client.provider;
        });
        // From here on the client's other pointers must not be used. Its destructor finds the null
        // pointer and has nothing left to delete.
        QTRY_VERIFY(client.provider.isNull());
        QCOMPARE(surveys.count(), 1);
        // The network access of the deleted provider goes on the next pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

MIRELO_TEST_MAIN(tst_NetworkFaults)
#include "tst_networkfaults.moc"
