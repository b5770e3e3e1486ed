// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "scriptedserver.h"
#include "testenvironment.h"

#include "common/auditlog_p.h"
#include "provider/httpdate_p.h"
#include "provider/provider_p.h"
#include "common/settings_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>
#include <QtTest/QSignalSpy>

#include <functional>

using namespace Vantora;
using MireloTest::methodsOf;
using MireloTest::noTimer;
using MireloTest::RecordedRequest;
using MireloTest::ScriptedResponse;
using MireloTest::ScriptedServer;

namespace {

// Made by the provider from the organization domain "example.org", reversed, and the application
// name "app", both set in initTestCase(). Client never sets it, so the three must be changed
// together.
const QString productId = QStringLiteral("org.example.app");
// The path the provider appends to the server URL: a fixed part followed by the product
// identifier.
const QString endpoint = QStringLiteral("/receiver/submit/org.example.app");
constexpr qint64 minute = 60 * 1000;
// In milliseconds and 64 bits wide, as 365 days are 31,536,000,000 ms and would overflow a 32-bit
// integer.
constexpr qint64 day = 24 * 60 * minute;

const QUuid surveyA = QUuid::fromString(QStringLiteral("{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}"));
const QUuid surveyB = QUuid::fromString(QStringLiteral("{0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f}"));
// Entered as completed by answers(), where an offer of it has to be passed over.
const QUuid completedSurvey = QUuid::fromString(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));

//! A source whose every sample differs, so that each report shows when it was assembled.
class SampleSource : public MireloTest::FixedSource
{
public:
    SampleSource()
        : FixedSource(QStringLiteral("sample"), Provider::BasicSystemInformation, QVariant())
    {}

    // The counter is raised before use, so the first sample is 1 and a report's value tells how
    // many samples had been taken. Sampling once for the report and again for the log would give 1
    // and 2.
    QVariant data() override { return QVariantMap{{QStringLiteral("sample"), ++dataCalls}}; }

    // Optional hook that lets a test look at the provider's state in the middle of the success
    // path.
    std::function<void()> onReset;

protected:
    void resetImpl(QSettings *settings) override
    {
        // The base class goes first, so the hook already sees this reset counted in resetCalls.
        FixedSource::resetImpl(settings);
        if (onReset)
            onReset();
    }
};

//! A provider for org.example.app with two sources, talking to \a server.
struct Client
{
    // Sets up everything a submission needs. A survey interval of -1 ignores offers, and a
    // submission interval of -1 keeps the timer from submitting by itself. Even a submission that
    // is due waits for the event loop, so a test can still attach hooks, spies and expected
    // messages after construction.
    Client(const QUrl &server, Provider::TelemetryMode mode = Provider::BasicSystemInformation, int surveyInterval = -1,
           int submissionInterval = 7)
    {
        d = ProviderPrivate::get(&provider);
        sample = new SampleSource;
        provider.addDataSource(sample);
        // Added second on purpose: successPathInOrder() relies on the sources being reset in the
        // order they were added.
        fixed = new MireloTest::FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation,
                                            QVariantMap{{QStringLiteral("value"), 42}});
        provider.addDataSource(fixed);
        provider.setFeedbackServer(server);
        provider.setTelemetryMode(mode);
        provider.setSurveyInterval(surveyInterval);
        provider.setSubmissionInterval(submissionInterval);
    }

    // The delay in milliseconds for which the submission timer was started; 0 means due as soon as
    // the event loop runs.
    qint64 scheduled() const { return MireloTest::scheduledDelay(d->submissionTimer); }
    // Sources are reset only after a report was accepted, so the resets of one source count the
    // successful submissions.
    int successes() const { return sample->resetCalls; }
    //! Waits for the audit-log files and settings syncs made in the background.
    void settle() { MireloTest::settle(&provider); }

    Provider provider;
    ProviderPrivate *d;
    // Client does not delete the sources; the pointers are for use while the provider lives.
    SampleSource *sample;
    MireloTest::FixedSource *fixed;
};

// Call this before creating a Client. With a recent submission stored, the 7-day interval is not
// yet over, no timer-driven submission mixes in, and the test can count the requests of its own
// submit() calls exactly.
void presetLastSubmission(const QDateTime &time)
{
    Settings::product(productId)->setValue(QStringLiteral("Mirelo/LastSubmission"), time);
}

// A null uuid leaves the member out altogether, while an empty url is still written as an empty
// string. Both make offers that must not be taken.
QByteArray offer(const QUuid &uuid, const QString &url = QStringLiteral("https://survey.example.com/s"))
{
    QJsonObject object{{QStringLiteral("url"), url}};
    if (!uuid.isNull())
        object.insert(QStringLiteral("uuid"), uuid.toString(QUuid::WithoutBraces));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Joins the offers as raw text, so that entries which are not objects, such as 17, can be put into
// the array too.
QByteArray surveysAnswer(const QList<QByteArray> &offers)
{
    return "{\"surveys\": [" + offers.join(',') + "]}";
}

// Empty when the directory does not exist, so tests can call it without knowing whether a log was
// ever written.
QStringList auditLogFiles()
{
    return QDir(AuditLog::directory()).entryList(QDir::Files);
}

//! Answers the probe with 200 and the report with \a answer.
ScriptedServer::Script answerReport(const ScriptedResponse &answer)
{
    // The answer is captured by value, because the script runs long after this function has
    // returned.
    return [answer](const RecordedRequest &request, int) {
        return request.method == "POST" ? answer : ScriptedResponse::ok("probe body is ignored");
    };
}

// Puts the paths in one line, so that a single comparison checks number, order and targets of the
// requests.
QString paths(const QList<RecordedRequest> &requests)
{
    QStringList list;
    for (const RecordedRequest &request : requests)
        list.append(request.path());
    return list.join(QLatin1Char(' '));
}

//! The sample the report of \a report carries for SampleSource.
int sampleOf(const RecordedRequest &report)
{
    // Gives 0 when the body is not JSON or lacks the entry, which cannot be mistaken for a sample,
    // as those start at 1.
    const QJsonObject entry = QJsonDocument::fromJson(report.body).object().value(QLatin1String("sample")).toObject();
    return entry.value(QLatin1String("sample")).toInt();
}

} // namespace

// A submission is a GET probe of the endpoint, then a POST of the report to wherever the probe
// ended. On success the time is stored, the audit log written, the sources reset, a survey
// announced and the timer started for a full interval. On failure the timer is started with a
// back-off that doubles from 2 minutes. The tests script the server's answers, let the event loop
// run by means of QTRY_COMPARE and read the outcome from the timer, the recorded requests and the
// stored files.
class tst_Submission : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to happen before the first provider is created, as its product identifier and with
        // it the endpoint come from these names.
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
        QCoreApplication::setApplicationName(QStringLiteral("app"));
        ScriptedServer::trustTestCertificate();
    }

    // Qt Test calls this before each test function and each data row, so no stored submission time
    // or completed survey carries over to the next.
    void init() { MireloTest::TestEnvironment::clearStorage(); }

    void firstSubmissionWhenTheEventLoopRuns()
    {
        // Declared first, so the clock is in place when the provider is created and is destroyed
        // after it.
        MireloTest::FakeClock clock;
        ScriptedServer server;
        QVERIFY(server.isListening());
        Client client(server.url());
        // Nothing was ever submitted, so the first submission is due at once. The empty request
        // list below shows that it still waits for the event loop.
        QCOMPARE(client.scheduled(), qint64(0));
        QVERIFY(server.requests().isEmpty());

        QTRY_COMPARE(client.successes(), 1);
        const QList<RecordedRequest> requests = server.requests();
        QCOMPARE(methodsOf(requests), QStringLiteral("GET POST"));
        const RecordedRequest &probe = requests.at(0);
        QCOMPARE(probe.path(), endpoint);
        QCOMPARE(probe.header("User-Agent"), QByteArray("Vantora/6.3.0"));
        // The probe has no body and so announces no content type; the report has both.
        QCOMPARE(probe.header("Content-Type"), QByteArray());
        QVERIFY(probe.body.isEmpty());

        const RecordedRequest &report = requests.at(1);
        QCOMPARE(report.path(), endpoint);
        QCOMPARE(report.header("User-Agent"), QByteArray("Vantora/6.3.0"));
        QCOMPARE(report.header("Content-Type"), QByteArray("application/json"));
        // Each source contributes one member, named by its id and holding its data. The sample is
        // 1, since a single one was taken.
        const QJsonObject expected{{QStringLiteral("fixed"), QJsonObject{{QStringLiteral("value"), 42}}},
                                   {QStringLiteral("sample"), QJsonObject{{QStringLiteral("sample"), 1}}}};
        QCOMPARE(QJsonDocument::fromJson(report.body).object(), expected);
        QVERIFY(report.body.contains("\n    ")); // indented

        // The submission time and the audit log are written in the background and may not be there
        // yet when the sources are reset.
        client.settle();
        QCOMPARE(Settings::product(productId)->value(QStringLiteral("Mirelo/LastSubmission")).toDateTime(),
                 clock.now());
        QCOMPARE(auditLogFiles(), QStringList{QStringLiteral("20260305-140709.log")});
        QCOMPARE(client.scheduled(), 7 * day);
    }

    void endpointOnTheWire()
    {
        ScriptedServer server;
        // The base path, its non-ASCII letter and the query must all survive. The endpoint is
        // appended to the path: the space becomes %20, the letter its UTF-8 bytes %C3%BC, and the
        // query stays behind the whole path, still encoded as given.
        QUrl url = server.url(QStringLiteral("/feed back/r\u00fcck"));
        url.setQuery(QStringLiteral("key=a%20b&x=1"));
        Client client(url);
        client.provider.setProductIdentifier(QStringLiteral("org.example.my app"));
        client.provider.setTelemetryMode(Provider::BasicSystemInformation); // the new product's own choice
        // Two requests are the probe and the report, and both have to carry the same path and
        // query.
        QTRY_COMPARE(server.requests().size(), 2);
        for (const RecordedRequest &request : server.requests()) {
            QCOMPARE(request.path(), QStringLiteral("/feed%20back/r%C3%BCck/receiver/submit/org.example.my%20app"));
            QCOMPARE(request.url.query(QUrl::FullyEncoded), QStringLiteral("key=a%20b&x=1"));
        }
    }

    void successPathInOrder()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::json(surveysAnswer({offer(surveyA)}))));
        Client client(server.url(), Provider::BasicSystemInformation, 0);
        QStringList steps;
        // Looks at the state during the first reset: the time must be stored by then, and the
        // other source not yet reset.
        client.sample->onReset = [&] {
            // Written on the storage thread: given to it before the reset, done once it is idle.
            client.settle();
            const bool written =
                Settings::product(productId)->value(QStringLiteral("Mirelo/LastSubmission")).toDateTime()
                == clock.now();
            steps.append(QStringLiteral("reset after LastSubmission=%1 other source reset=%2")
                             .arg(int(written))
                             .arg(client.fixed->resetCalls));
        };
        // By the time a survey is announced both sources have been reset, which makes 2, but the
        // timer for the next submission is not yet running.
        connect(&client.provider, &Provider::surveyAvailable, this, [&](const SurveyInfo &survey) {
            steps.append(QStringLiteral("survey %1 after resets=%2 scheduled=%3")
                             .arg(int(survey.uuid() == surveyA))
                             .arg(client.sample->resetCalls + client.fixed->resetCalls)
                             .arg(int(client.d->submissionTimer->isActive())));
        });

        // Starting the timer is the last step of the success path, so once the delay is seen all
        // earlier steps have been recorded.
        QTRY_COMPARE(client.scheduled(), 7 * day);
        QCOMPARE(steps, QStringList({QStringLiteral("reset after LastSubmission=1 other source reset=0"),
                                     QStringLiteral("survey 1 after resets=2 scheduled=0")}));
        // Each source is handed the settings with a group of its own open, named "Source-" and its
        // id, so that sources cannot overwrite each other's keys.
        QCOMPARE(client.sample->resetGroup, QStringLiteral("Source-sample"));
        QCOMPARE(client.fixed->resetGroup, QStringLiteral("Source-fixed"));
    }

    // A source whose value moves with every sample is logged with the value the server got.
    void auditLogHoldsWhatWasSent()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        Client client(server.url());
        QTRY_COMPARE(client.scheduled(), 7 * day);
        client.settle();
        // A single sample serves both the report and the log. A second one would put 2 into the
        // log where the server got 1.
        QCOMPARE(client.sample->dataCalls, 1);

        // Request 0 is the probe; request 1 carries the report.
        const QJsonObject sent = QJsonDocument::fromJson(server.requests().at(1).body).object();
        QFile log(AuditLog::directory() + QStringLiteral("/20260305-140709.log"));
        QVERIFY(log.open(QFile::ReadOnly));
        const QJsonObject logged = QJsonDocument::fromJson(log.readAll()).object();
        // The log has the same ids as the report, but wraps each value in an object, under "data".
        QCOMPARE(logged.keys(), sent.keys());
        for (const QString &id : sent.keys())
            QCOMPARE(logged.value(id).toObject().value(QStringLiteral("data")), sent.value(id));
    }

    // The report went out even when the audit log cannot record it: the rest goes on.
    void unwritableAuditLogLeavesTheRestOfTheSuccessPath()
    {
        MireloTest::FakeClock clock;
        // The directory must be blocked before the submission runs, and the check makes sure that
        // the fault is really in place.
        QVERIFY(MireloTest::blockAuditLogDirectory());
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::json(surveysAnswer({offer(surveyA)}))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Unable to open audit log file: ")));
        Client client(server.url(), Provider::BasicSystemInformation, 0);
        QSignalSpy surveys(&client.provider, &Provider::surveyAvailable);

        QTRY_COMPARE(client.scheduled(), 7 * day);
        // The submission time is written in the background even when the log fails, so this wait
        // is needed before reading it.
        client.settle();
        QCOMPARE(Settings::product(productId)->value(QStringLiteral("Mirelo/LastSubmission")).toDateTime(),
                 clock.now());
        QCOMPARE(client.sample->resetCalls, 1);
        QCOMPARE(client.fixed->resetCalls, 1);
        QCOMPARE(surveys.count(), 1);
        QVERIFY(auditLogFiles().isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("surveyInterval");
        QTest::addColumn<QUuid>("announced");

        const QByteArray a = offer(surveyA);
        const QByteArray b = offer(surveyB);
        QTest::addRow("empty body") << QByteArray() << 0 << QUuid();
        QTest::addRow("not JSON") << QByteArray("<html>thanks</html>") << 0 << QUuid();
        // This row and the next contain a perfectly good offer in the wrong place, so a reader
        // less strict about the structure would announce it.
        QTest::addRow("JSON array") << "[" + surveysAnswer({a}) + "]" << 0 << QUuid();
        QTest::addRow("surveys not an array") << "{\"surveys\": " + a + "}" << 0 << QUuid();
        QTest::addRow("other members only") << QByteArray("{\"message\": \"thanks\"}") << 0 << QUuid();
        // The same offer three times: -1 turns surveys off, while 0 and 90 both take it, as no
        // survey was completed at a time that the 90 could count from.
        QTest::addRow("offers ignored at -1") << surveysAnswer({a}) << -1 << QUuid();
        QTest::addRow("offer taken at 0") << surveysAnswer({a}) << 0 << surveyA;
        QTest::addRow("offer taken at 90") << surveysAnswer({a}) << 90 << surveyA;
        // Five entries that cannot be used come first: no uuid, a malformed one, an empty url, a
        // survey already completed and a bare number. Then A is taken, and B, though just as good,
        // must not be announced as well.
        QTest::addRow("first selectable offer only") << surveysAnswer(
            {offer(QUuid()), QByteArray("{\"uuid\": \"not a uuid\", \"url\": \"https://x.example.com\"}"),
             offer(surveyB, QString()), offer(completedSurvey), QByteArray("17"), a, b})
                                                     << 0 << surveyA;
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, surveyInterval);
        QFETCH(QUuid, announced);
        MireloTest::FakeClock clock;
        // Stored before the client exists. The setting writes the uuid with braces and the offer
        // without, so the two must be compared as uuids and not as text.
        Settings::product(productId)->setValue(QStringLiteral("Mirelo/CompletedSurveys"),
                                               QStringList{completedSurvey.toString(QUuid::WithBraces)});
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::ok(body)));
        Client client(server.url(), Provider::BasicSystemInformation, surveyInterval);
        QSignalSpy surveys(&client.provider, &Provider::surveyAvailable);

        // The timer is started after the announcement, so the number of surveys is final once this
        // delay is seen.
        QTRY_COMPARE(client.scheduled(), 7 * day);
        QCOMPARE(surveys.size(), announced.isNull() ? 0 : 1);
        if (!announced.isNull())
            QCOMPARE(surveys.at(0).at(0).value<SurveyInfo>().uuid(), announced);
        // Whatever the answer holds, the submission counts.
        QCOMPARE(client.successes(), 1);
        QCOMPARE(client.fixed->resetCalls, 1);
        QCOMPARE(client.d->lastSubmitTime, clock.now());
        client.settle();
        QCOMPARE(Settings::product(productId)->value(QStringLiteral("Mirelo/LastSubmission")).toDateTime(),
                 clock.now());
        QCOMPARE(auditLogFiles().size(), 1);
    }

    void noTelemetryStillFetchesSurveys()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::json(surveysAnswer({offer(surveyA)}))));
        // Without telemetry a report is still sent, because its answer is what brings survey
        // offers; an interval of 90 asks for them.
        Client client(server.url(), Provider::NoTelemetry, 90);
        QSignalSpy surveys(&client.provider, &Provider::surveyAvailable);

        QTRY_COMPARE(client.scheduled(), 7 * day);
        QCOMPARE(methodsOf(server.requests()), QStringLiteral("GET POST"));
        // An empty JSON object in indented form. The sources are not even sampled for it, as the
        // count of 0 below shows.
        QCOMPARE(server.requests().at(1).body, QByteArray("{\n}\n"));
        QCOMPARE(surveys.size(), 1);
        QCOMPARE(client.sample->dataCalls, 0);
        client.settle();
        const QStringList logs = auditLogFiles();
        QCOMPARE(logs.size(), 1);
        QFile log(AuditLog::directory() + QLatin1Char('/') + logs.at(0));
        QVERIFY(log.open(QFile::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(log.readAll()).object(), QJsonObject());
    }

    void refusedBeforeSending_data()
    {
        // The fault is a plain word that the test turns into a setting; the warning is the exact
        // text that submit() prints for it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("warning");
        QTest::addRow("kill switch") << "kill switch"
                                     << "Global kill switch is enabled";
        QTest::addRow("no product identifier") << "product"
                                               << "No productId specified!";
        QTest::addRow("invalid server URL") << "server"
                                            << "No feedback server URL specified!";
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, fault);
        QFETCH(QString, warning);
        ScriptedServer server;
        // With a submission interval of -1 no timer submits, so the one expected warning comes
        // from the explicit submit() below.
        Client client(server.url(), Provider::BasicSystemInformation, -1, -1);
        // Breaks exactly one precondition. For the URL, strict parsing is needed: it turns the
        // space in the host into an invalid URL.
        if (fault == QLatin1String("kill switch"))
            client.provider.setEnabled(false);
        else if (fault == QLatin1String("product"))
            client.provider.setProductIdentifier(QString());
        else
            client.provider.setFeedbackServer(QUrl(QStringLiteral("http://exa mple.org/"), QUrl::StrictMode));

        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        client.provider.submit();
        // Refused before a network manager was even created.
        QCOMPARE(client.d->submitter->networkAccessManager(), nullptr);

        // Once mended, the next submission is the first the server sees.
        client.provider.setEnabled(true);
        // All three settings are put right whichever was broken, which spares a second case
        // distinction.
        client.provider.setProductIdentifier(productId);
        client.provider.setFeedbackServer(server.url());
        client.provider.submit();
        QTRY_COMPARE(client.successes(), 1);
        // One probe and one report in total: the refused attempt left nothing behind that would be
        // sent later.
        QCOMPARE(methodsOf(server.requests()), QStringLiteral("GET POST"));
    }

    void probeRedirectedEveryTime()
    {
        ScriptedServer server;
        // Redirects each probe once, from the endpoint to /moved/here; the report is then posted
        // there directly.
        server.setScript([](const RecordedRequest &request, int) {
            if (request.method == "GET" && request.path() != QLatin1String("/moved/here"))
                return ScriptedResponse::redirect(302, "/moved/here");
            return ScriptedResponse::ok();
        });
        presetLastSubmission(QDateTime::currentDateTime());
        Client client(server.url());
        constexpr int submissions = 20; // more than the redirects one submission may follow
        for (int i = 1; i <= submissions; ++i) {
            client.provider.submit();
            // Each submission is complete before the next begins, so the requests come in clean
            // groups of three. If the redirect count were carried over from one submission to the
            // next, a later round would run into the limit.
            QTRY_COMPARE(client.successes(), i);
        }
        QCOMPARE(server.requests().size(), 3 * submissions);
        // Round i takes up requests 3 * i to 3 * i + 2; round 2, for example, is made of requests
        // 6, 7 and 8.
        for (int i = 0; i < submissions; ++i) {
            const QList<RecordedRequest> round = server.requests().mid(3 * i, 3);
            QCOMPARE(methodsOf(round), QStringLiteral("GET GET POST"));
            QCOMPARE(paths(round), endpoint + QStringLiteral(" /moved/here /moved/here"));
        }
    }

    void redirectStatuses_data()
    {
        QTest::addColumn<int>("status");
        for (int status : {301, 302, 303, 307, 308})
            QTest::addRow("%d", status) << status;
    }

    void redirectStatuses()
    {
        QFETCH(int, status);
        ScriptedServer server;
        // Together the hops use the three forms of a Location header: relative to the request,
        // absolute with host, and absolute path.
        const QByteArray absoluteHop = server.url(QStringLiteral("/hop/two")).toEncoded();
        server.setScript([&](const RecordedRequest &request, int) {
            const QString path = request.path();
            if (request.method == "GET") {
                // Resolved against the endpoint, "hop/one" replaces the last segment:
                // /receiver/submit/org.example.app becomes /receiver/submit/hop/one.
                if (path == endpoint)
                    return ScriptedResponse::redirect(status, "hop/one"); // relative to the request
                if (path == QLatin1String("/receiver/submit/hop/one"))
                    return ScriptedResponse::redirect(status, absoluteHop);
                return ScriptedResponse::ok();
            }
            // The GET of this path is accepted and the POST redirected, so the report follows a
            // redirect of its own after the probe found its target.
            if (path == QLatin1String("/hop/two"))
                return ScriptedResponse::redirect(status, "/report/final");
            return ScriptedResponse::ok();
        });
        presetLastSubmission(QDateTime::currentDateTime());
        Client client(server.url());
        client.provider.submit();
        QTRY_COMPARE(client.successes(), 1);

        const QList<RecordedRequest> requests = server.requests();
        // The report stays a POST for each status, including 301, 302 and 303, where HTTP clients
        // commonly change to GET and drop the body.
        QCOMPARE(methodsOf(requests), QStringLiteral("GET GET GET POST POST"));
        QCOMPARE(paths(requests),
                 endpoint + QStringLiteral(" /receiver/submit/hop/one /hop/two /hop/two /report/final"));
        for (const RecordedRequest &request : requests)
            QCOMPARE(request.header("User-Agent"), QByteArray("Vantora/6.3.0"));
        // The redirected report is sent again in full: the very same report.
        QCOMPARE(requests.at(4).header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(requests.at(4).body, requests.at(3).body);
        QCOMPARE(sampleOf(requests.at(4)), 1);
        // The repeated report is sent from the same bytes. Assembling it anew would take a second
        // sample.
        QCOMPARE(client.sample->dataCalls, 1);
    }

    void endlessRedirect_data()
    {
        QTest::addColumn<bool>("fromReport");
        QTest::addColumn<QString>("expectedMethods");
        QTest::addColumn<QString>("lastTarget");
        // Request n, counted from 0, is redirected to /loop/n+1. The twentieth request has index
        // 19, so the redirect that is no longer followed points to /loop/20.
        QTest::addRow("probe") << false << QStringLiteral("GET ").repeated(20) << "/loop/20";
        // Probe and report share one count. Requests 0 to 3 are redirected probes and request 4
        // ends the probing; the 16 reports, requests 5 to 20, bring the count to 4 + 16 = 20, the
        // last with target /loop/21.
        QTest::addRow("report after redirected probe")
            << true << QStringLiteral("GET ").repeated(5) + QStringLiteral("POST ").repeated(16) << "/loop/21";
    }

    void endlessRedirect()
    {
        QFETCH(bool, fromReport);
        QFETCH(QString, expectedMethods);
        QFETCH(QString, lastTarget);
        ScriptedServer server;
        server.setScript([fromReport](const RecordedRequest &request, int index) {
            // With fromReport the probe takes four redirects and the report the rest.
            if (fromReport && request.method == "GET" && index == 4)
                return ScriptedResponse::ok();
            return ScriptedResponse::redirect(307, "/loop/" + QByteArray::number(index + 1));
        });
        Client client(server.url());
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Redirect loop on \"%1\"").arg(server.url(lastTarget).toString())));
        // The twentieth redirect ends the attempt, so 19 were followed before it.
        QTRY_COMPARE(client.d->submitter->redirects(), 20);
        QCOMPARE(methodsOf(server.requests()), expectedMethods.trimmed());
        QCOMPARE(client.successes(), 0);
        // A failed attempt like any other: tried again after the back-off.
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        QCOMPARE(client.d->submitter->backoffMinutes(), 2);
    }

    void httpsNeverRedirectedToHttp_data()
    {
        QTest::addColumn<bool>("fromReport");
        QTest::addRow("probe") << false;
        QTest::addRow("report") << true;
    }

    void httpsNeverRedirectedToHttp()
    {
        QFETCH(bool, fromReport);
        ScriptedServer plain;
        ScriptedServer secure(ScriptedServer::Transport::Https);
        const QUrl target = plain.url(QStringLiteral("/collect"));
        // For the report case the probe moves within https to /secure/here and is accepted, and
        // only the POST there is pointed to plain http. For the probe case the very first answer
        // already leaves https.
        secure.setScript([&](const RecordedRequest &request, int) {
            if (request.path() == QLatin1String("/secure/here"))
                return request.method == "GET" || !fromReport ? ScriptedResponse::ok()
                                                              : ScriptedResponse::redirect(307, target.toEncoded());
            return fromReport ? ScriptedResponse::redirect(302, "/secure/here")
                              : ScriptedResponse::redirect(302, target.toEncoded());
        });
        Client client(secure.url());
        const QUrl from = fromReport ? secure.url(QStringLiteral("/secure/here")) : secure.url(endpoint);
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Refusing redirect from \"%1\" to \"%2\" which would leave https")
                                         .arg(from.toString(), target.toString())));
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        QCOMPARE(client.d->submitter->backoffMinutes(), 2);
        // The request that got the redirect is the last one, and the plain server must not see a
        // connection that carries a report or a probe.
        QCOMPARE(methodsOf(secure.requests()), fromReport ? QStringLiteral("GET GET POST") : QStringLiteral("GET"));
        QVERIFY(plain.requests().isEmpty());
        QCOMPARE(client.successes(), 0);
    }

    void backoffAfterFailedReports()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::error(500, "server down")));
        Client client(server.url());
        // The first arg() fills in the URL and leaves %2 open, which failure.arg() later replaces
        // with the minutes of each round.
        const QString failure =
            QStringLiteral("failed to submit user feedback: \"Error transferring %1 - server replied: "
                           "Internal Server Error\" \"server down\" . Calling scheduleNextSubmission "
                           "with minTime %2 minutes")
                .arg(server.url(endpoint).toString());

        for (int minutes : {2, 4, 8}) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable(failure.arg(minutes)));
            // The first failure comes from the timer, which was due at once. The later ones are
            // submitted by hand, since the test cannot wait for minutes to pass.
            if (minutes > 2)
                client.provider.submit();
            QTRY_COMPARE(client.d->submitter->backoffMinutes(), minutes);
            QCOMPARE(client.scheduled(), minutes * minute);
        }
        // A failed attempt must leave no submission time, or a restarted application would wait a
        // full interval for a report that never arrived.
        QVERIFY(!Settings::product(productId)->contains(QStringLiteral("Mirelo/LastSubmission")));
        QVERIFY(auditLogFiles().isEmpty());
        QCOMPARE(client.successes(), 0);

        // A new mode is a fresh schedule: due at once, and the back-off starts over.
        client.provider.setTelemetryMode(Provider::DetailedUsageStatistics);
        // -1 stands for no back-off in force. With no successful submission stored, the fresh
        // schedule is due immediately.
        QCOMPARE(client.d->submitter->backoffMinutes(), -1);
        QCOMPARE(client.scheduled(), qint64(0));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(failure.arg(2)));
        QTRY_COMPARE(client.d->submitter->backoffMinutes(), 2);
        QCOMPARE(client.scheduled(), 2 * minute);

        // A success clears the back-off too.
        server.setScript(answerReport(ScriptedResponse::ok()));
        client.provider.submit();
        QTRY_COMPARE(client.successes(), 1);
        QCOMPARE(client.d->submitter->backoffMinutes(), -1);
        QCOMPARE(client.scheduled(), 7 * day);
    }

    void backoffStopsAtOneInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QList<qint64>>("expectedMinutes");
        // Doubling 1024 would give 2048 minutes, more than the 1440 of one day, so the delay stops
        // at 1440. The repeated value shows that it stays there.
        QTest::addRow("one day") << 1 << QList<qint64>{2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 1440, 1440};
        // From 65536 minutes on the delay no longer fits into 32 bits of milliseconds.
        QList<qint64> yearly;
        // Runs from 2 to 524288, the last doubling below the 525600 minutes of a year; the next
        // step is cut to 525600.
        for (qint64 minutes = 2; minutes < 365 * 1440; minutes *= 2)
            yearly.append(minutes);
        yearly << 365 * 1440 << 365 * 1440;
        QTest::addRow("a year") << 365 << yearly;
    }

    void backoffStopsAtOneInterval()
    {
        QFETCH(int, interval);
        QFETCH(QList<qint64>, expectedMinutes);
        MireloTest::FakeClock clock;
        ScriptedServer server;
        server.setScript(answerReport(ScriptedResponse::error(503)));
        Client client(server.url(), Provider::BasicSystemInformation, -1, interval);
        const QString failure = QStringLiteral("^failed to submit user feedback: .* minTime %1 minutes$");
        // The first attempt is made by the timer; after it the delays are too long to wait for,
        // and each round submits by hand.
        bool timerDriven = true;
        for (qint64 minutes : expectedMinutes) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(failure.arg(minutes)));
            if (!timerDriven) {
                // Without this the last round would pass at once: its expected delay equals the
                // one the timer still has from the round before. Stopping the timer makes the
                // comparison wait for a newly started one.
                client.d->submissionTimer->stop();
                client.provider.submit();
            }
            timerDriven = false;
            QTRY_COMPARE(client.scheduled(), minutes * minute);
            QCOMPARE(qint64(client.d->submitter->backoffMinutes()), minutes);
        }
    }

    void retryAfterIsHonoured_data()
    {
        QTest::addColumn<bool>("probe");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("retryAfter");
        // The expected delay is the server's wait in whole minutes, rounded up, at most one
        // submission interval and at least the back-off, which is 2 after a first failure.
        QTest::addColumn<qint64>("expectedMinutes");
        // The clock stands at 2026-03-05 14:07:09 UTC.
        QTest::addRow("503, ten minutes") << false << 503 << QByteArray("600") << qint64(10);
        QTest::addRow("503, part of a minute") << false << 503 << QByteArray("61") << qint64(2);
        QTest::addRow("429, ten minutes") << false << 429 << QByteArray("600") << qint64(10);
        QTest::addRow("probe 503, ten minutes") << true << 503 << QByteArray("600") << qint64(10);
        QTest::addRow("503, a date an hour ahead")
            << false << 503 << QByteArray("Thu, 05 Mar 2026 15:07:09 GMT") << qint64(60);
        QTest::addRow("503, a date in the past")
            << false << 503 << QByteArray("Thu, 05 Mar 2026 13:07:09 GMT") << qint64(2);
        QTest::addRow("503, shorter than the back-off") << false << 503 << QByteArray("30") << qint64(2);
        // 864000 seconds are ten days, which the 7-day interval cuts to 10080 minutes.
        QTest::addRow("503, longer than the interval") << false << 503 << QByteArray("864000") << qint64(7 * 1440);
        // One more than a signed 32-bit integer holds; the next row is one more than an unsigned
        // 64-bit one. Both must count as very long and not wrap round to a short or negative wait.
        QTest::addRow("503, 2^31 seconds") << false << 503 << QByteArray("2147483648") << qint64(7 * 1440);
        QTest::addRow("503, a number past any integer")
            << false << 503 << QByteArray("18446744073709551616") << qint64(7 * 1440);
        QTest::addRow("503, an RFC 850 date an hour ahead")
            << false << 503 << QByteArray("Thursday, 05-Mar-26 15:07:09 GMT") << qint64(60);
        QTest::addRow("503, an asctime date an hour ahead")
            << false << 503 << QByteArray("Thu Mar  5 15:07:09 2026") << qint64(60);
        QTest::addRow("503, not a number") << false << 503 << QByteArray("soon") << qint64(2);
        QTest::addRow("503, a negative number") << false << 503 << QByteArray("-600") << qint64(2);
        // The header counts with 429 and 503; with 500 it is passed over and the plain back-off
        // applies.
        QTest::addRow("500 asks for nothing") << false << 500 << QByteArray("600") << qint64(2);
    }

    // An overloaded server's pause holds back the next try; a longer one than a submission
    // interval would hold the client back longer than its schedule does.
    void retryAfterIsHonoured()
    {
        QFETCH(bool, probe);
        QFETCH(int, status);
        QFETCH(QByteArray, retryAfter);
        QFETCH(qint64, expectedMinutes);
        MireloTest::FakeClock clock;
        // Fixed in UTC because the dates in the table are GMT: 15:07:09 is then exactly 60 minutes
        // ahead, wherever the test runs.
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc()));
        ScriptedResponse refusal = ScriptedResponse::error(status);
        refusal.headers.append({QByteArray("Retry-After"), retryAfter});
        ScriptedServer server;
        server.setScript([probe, refusal](const RecordedRequest &request, int) {
            // Refuses the GET when probe is true and the POST when it is false; the other request
            // is accepted.
            return (request.method == "GET") == probe ? refusal : ScriptedResponse::ok();
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^failed to (probe|submit) ")));
        Client client(server.url());
        QTRY_COMPARE(client.scheduled(), expectedMinutes * minute);
        // The back-off itself keeps doubling from where it was.
        QCOMPARE(client.d->submitter->backoffMinutes(), 2);
    }

    void httpDates_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("expected");
        // One moment that several rows write in different forms, so they must all give the same
        // result.
        const QDateTime rfcExample(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
        QTest::addRow("IMF-fixdate") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << rfcExample;
        QTest::addRow("RFC 850") << QByteArray("Sunday, 06-Nov-94 08:49:37 GMT") << rfcExample;
        QTest::addRow("asctime") << QByteArray("Sun Nov  6 08:49:37 1994") << rfcExample;
        QTest::addRow("asctime, two-digit day") << QByteArray("Sat Nov 26 08:49:37 1994")
                                                << QDateTime(QDate(1994, 11, 26), QTime(8, 49, 37), QTimeZone::utc());
        // 09:49:37 at one hour ahead of UTC is 08:49:37 UTC.
        QTest::addRow("numeric zone") << QByteArray("Sun, 06 Nov 1994 09:49:37 +0100") << rfcExample;
        // The clock stands in 2026: a two-digit year is the latest not more than 50 years ahead.
        QTest::addRow("RFC 850, 50 years ahead") << QByteArray("Wednesday, 01-Jan-76 00:00:00 GMT")
                                                 << QDateTime(QDate(2076, 1, 1), QTime(0, 0), QTimeZone::utc());
        // 77 would mean 2077, which is 51 years after 2026, so it becomes 1977. The day name is
        // not held against the date: 1 January is a Friday in 2077 but was a Saturday in 1977.
        QTest::addRow("RFC 850, 51 years ahead is the past")
            << QByteArray("Friday, 01-Jan-77 00:00:00 GMT")
            << QDateTime(QDate(1977, 1, 1), QTime(0, 0), QTimeZone::utc());
        // From here on the text has to be refused, which an invalid QDateTime stands for:
        // impossible values, a short day name where RFC 850 has the full one, and a date without a
        // time.
        QTest::addRow("no such day") << QByteArray("Mon, 30 Feb 2026 08:49:37 GMT") << QDateTime();
        QTest::addRow("no such hour") << QByteArray("Sun, 06 Nov 1994 24:49:37 GMT") << QDateTime();
        QTest::addRow("RFC 850 with a short day name") << QByteArray("Sun, 06-Nov-94 08:49:37 GMT") << QDateTime();
        QTest::addRow("a date alone") << QByteArray("06 Nov 1994") << QDateTime();
    }

    // The three forms of an HTTP date that a recipient must accept.
    void httpDates()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, expected);
        const QDateTime now(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
        // The current time is passed in, as the century of a two-digit year depends on it; no fake
        // clock is needed.
        const QDateTime date = parseHttpDate(text, now);
        // Validity is compared first, so refused texts are checked too and the moment is compared
        // only where there is one.
        QCOMPARE(date.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(date.toUTC(), expected);
    }

    void failedProbeIsRetried_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addRow("closed port") << "closed port";
        QTest::addRow("not found") << "not found";
        QTest::addRow("server error") << "server error";
    }

    void failedProbeIsRetried()
    {
        QFETCH(QString, fault);
        ScriptedServer server;
        // For the closed port this script is never asked, as the client is pointed away from the
        // server.
        server.setScript([&](const RecordedRequest &, int) {
            return fault == QLatin1String("not found") ? ScriptedResponse::error(404, "no such product")
                                                       : ScriptedResponse::error(500);
        });
        QUrl url = server.url();
        QString warning;
        if (fault == QLatin1String("closed port")) {
            url.setPort(MireloTest::closedPort());
            // With no connection there is no answer, so the second quoted part, which otherwise
            // shows the body of the server's reply, is empty.
            warning = QStringLiteral("failed to probe user feedback submission interface: \"Connection refused\" \"\"");
        } else {
            warning =
                QStringLiteral("failed to probe user feedback submission interface: \"Error transferring %1 - server "
                               "replied: %2\" \"%3\"")
                    .arg(server.url(endpoint).toString(),
                         fault == QLatin1String("not found") ? QStringLiteral("Not Found")
                                                             : QStringLiteral("Internal Server Error"),
                         fault == QLatin1String("not found") ? QStringLiteral("no such product") : QString());
        }
        Client client(url);

        // The timer-driven submission fails at the probe and is retried with a growing back-off.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        // An expected message covers one occurrence, so it is announced again for the second
        // failure.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        client.provider.submit();
        QTRY_COMPARE(client.scheduled(), 4 * minute);
        QCOMPARE(client.successes(), 0);
        // Two probes and no report: a failed probe ends the attempt before the report is sent.
        QCOMPARE(methodsOf(server.requests()),
                 fault == QLatin1String("closed port") ? QString() : QStringLiteral("GET GET"));
    }

    void silentServerTimesOut_data()
    {
        QTest::addColumn<bool>("atReport");
        QTest::addColumn<QString>("warning");
        // The error text is left open in both patterns, because its wording comes from Qt.
        QTest::addRow("probe") << false << "^failed to probe user feedback submission interface: \"[^\"]+\" \"\"$";
        QTest::addRow("report")
            << true
            << "^failed to submit user feedback: \"[^\"]+\" \"\" . Calling scheduleNextSubmission with "
               "minTime 2 minutes$";
    }

    void silentServerTimesOut()
    {
        QFETCH(bool, atReport);
        QFETCH(QString, warning);
        ScriptedServer server;
        server.setScript([atReport](const RecordedRequest &request, int) {
            // Keeps the POST waiting in both rows and the GET only in the probe row; otherwise the
            // probe is accepted and the silence begins at the report.
            return request.method == "POST" || !atReport ? ScriptedResponse::never() : ScriptedResponse::ok();
        });
        // Created without a schedule, so that nothing is sent before the timeout has been
        // shortened.
        Client client(server.url(), Provider::BasicSystemInformation, -1, -1);
        QCOMPARE(client.d->submitter->transferTimeout(), 60 * 1000);
        // The default of 60 seconds, checked above, is longer than QTRY_COMPARE waits; half a
        // second fits well within it.
        client.d->submitter->setTransferTimeout(500);
        // Setting an interval starts the schedule. The first submission is due at once and runs
        // with the short timeout.
        client.provider.setSubmissionInterval(7);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QTRY_COMPARE(client.scheduled(), 2 * minute);
        // The silent request is the last: it is not repeated right away but left to the back-off.
        QCOMPARE(server.requests().size(), atReport ? 2 : 1);
    }
};

MIRELO_TEST_MAIN(tst_Submission)
#include "tst_submission.moc"
