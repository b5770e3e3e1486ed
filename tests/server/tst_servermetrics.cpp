// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryFile>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

const QByteArray token = "s3cret-token";
// Constants in one file are initialized from top to bottom, so the token has to stay above this
// line. The trailing line break is part of the value because request() is handed complete header
// lines.
const QByteArray authorization = "Authorization: Bearer " + token + "\r\n";
const QByteArray submitPath = "/receiver/submit/org.example.app";
// A product the client makes up: it must appear in no label and no log line.
const QByteArray inventedPath = "/receiver/submit/org.example.invented";

//! The samples of a metrics page, by series name with its labels.
QMap<QByteArray, double> samples(const QByteArray &page)
{
    QMap<QByteArray, double> values;
    for (const QByteArray &line : page.split('\n')) {
        // Lines starting with '#' carry help and type information, not samples.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Label values may contain spaces, so the split is at the last one. A line such as
        // name{route="/health",status="204"} 1 gives everything before the final space as the key
        // and 1.0 as the value. Lookups must therefore spell the labels in the same order as the
        // page does.
        const qsizetype space = line.lastIndexOf(' ');
        values.insert(line.left(space), line.mid(space + 1).toDouble());
    }
    return values;
}

// An answer other than 200 only logs a warning, and the caller goes on with whatever the body
// held. A series that is not on the page reads as 0.0 through value(), so absence has to be tested
// with contains().
QMap<QByteArray, double> scrape(quint16 port, const QByteArray &headers = authorization)
{
    const HttpAnswer answer = request(port, "GET", "/metrics", {}, headers);
    if (answer.status != 200)
        qWarning() << "metrics answered" << answer.status;
    return samples(answer.body);
}

//! The fields of one logfmt line, values unquoted.
QMap<QString, QString> logfmtFields(const QString &line)
{
    // The quoted form is tried first and lets a backslash escape the next character. If the
    // unquoted form came first, a value like "two words" would be cut off at its space.
    static const QRegularExpression pair(QStringLiteral("(\\w+)=(\"(?:[^\"\\\\]|\\\\.)*\"|\\S+)"));
    QMap<QString, QString> fields;
    for (const QRegularExpressionMatch &match : pair.globalMatch(line)) {
        QString value = match.captured(2);
        // The quoted value is put into a one-element array so that the JSON parser can remove the
        // quotes and resolve the escapes.
        if (value.startsWith(QLatin1Char('"')))
            value = QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().at(0).toString();
        fields.insert(match.captured(1), value);
    }
    return fields;
}

} // namespace

// The tests of the metrics page run a server inside the test's process with fresh options each
// time, so exact counts can be expected. The access log test starts a real server process instead,
// because it checks command line options and reads what that process logged.
class tst_ServerMetrics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void metricsBehindTheToken_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        // Without a configured token even a well-formed authorization header gets 403, whereas 401
        // means that a token is configured and the request did not present it.
        QTest::addRow("no token configured") << false << authorization << 403;
        QTest::addRow("no token sent") << true << QByteArray() << 401;
        // This token has the right length and differs in its last letter only, so comparing a
        // prefix or the length would not be enough to pass.
        QTest::addRow("wrong token") << true << QByteArray("Authorization: Bearer s3cret-tokem\r\n") << 401;
        QTest::addRow("the token") << true << authorization << 200;
    }
    void metricsBehindTheToken()
    {
        QFETCH(bool, configured);
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        ServerOptions options;
        if (configured)
            options.token = token.toStdString();
        InProcessServer server(options);
        const HttpAnswer answer = request(server.port(), "GET", "/metrics", {}, header);
        QCOMPARE(answer.status, status);
        if (status == 200)
            QVERIFY(answer.headers.value("content-type").startsWith("text/plain; version=0.0.4"));
    }

    void metricsCountWhatHappened()
    {
        ServerOptions options;
        options.token = token.toStdString();
        InProcessServer server(options);

        QCOMPARE(request(server.port(), "POST", submitPath, "{\"a\":1}").status, 200);
        QCOMPARE(request(server.port(), "POST", submitPath, "{\"a\":2}").status, 200);
        // The 404 is still counted under the submit route's pattern, which is why the duration
        // checks below expect three requests there: two accepted and this one.
        QCOMPARE(request(server.port(), "GET", inventedPath).status, 404);
        QCOMPARE(request(server.port(), "GET", "/health").status, 204);
        RawHttpClient garbage(server.port());
        // This is no HTTP request line, so no route can be assigned and the refusal is counted
        // under the route "-".
        garbage.send("HELLO THERE\r\n\r\n");
        QCOMPARE(garbage.read().status, 400);

        const QMap<QByteArray, double> page = scrape(server.port());
        QCOMPARE(page.value(R"(mirelo_http_requests_total{route="/receiver/submit/{product}",status="200"})"), 2.0);
        QCOMPARE(page.value(R"(mirelo_http_requests_total{route="/receiver/submit/{product}",status="404"})"), 1.0);
        QCOMPARE(page.value(R"(mirelo_http_requests_total{route="/health",status="204"})"), 1.0);
        QCOMPARE(page.value(R"(mirelo_http_requests_total{route="-",status="400"})"), 1.0);
        QCOMPARE(page.value(R"(mirelo_http_refusals_total{reason="malformed"})"), 1.0);
        QCOMPARE(page.value(R"(mirelo_http_refusals_total{reason="pending_bytes"})"), 0.0);
        QCOMPARE(page.value("mirelo_reports_stored_total"), 2.0);
        // Both reports were committed, in one batch or two.
        QCOMPARE(page.value(R"(mirelo_commit_batch_size_bucket{le="+Inf"})"),
                 page.value("mirelo_commit_batch_size_count"));
        // The sum adds up the batch sizes, so it is 2 whether the reports went in as one batch of
        // two or as two batches of one.
        QCOMPARE(page.value("mirelo_commit_batch_size_sum"), 2.0);
        QVERIFY(page.value("mirelo_commit_duration_seconds_count") >= 1);
        QCOMPARE(page.value("mirelo_writer_queue_reports"), 0.0);
        QCOMPARE(page.value("mirelo_writer_queue_bytes"), 0.0);
        // The scrape's own connection, and the garbage's until it is closed.
        QVERIFY(page.value("mirelo_http_open_connections") >= 1);
        QVERIFY(page.value("mirelo_http_connection_limit") > 0);
        QCOMPARE(page.value("mirelo_http_pending_request_bytes_limit"), double(options.maxPendingBytes));
        for (const QByteArray &series : page.keys())
            QVERIFY2(!series.contains("invented"), series.constData());

        // How long the requests took, by route pattern.
        const QByteArray submit = R"(route="/receiver/submit/{product}")";
        // Histogram buckets are cumulative: the "+Inf" bucket takes in every request and has to
        // equal the count.
        QCOMPARE(page.value("mirelo_http_request_duration_seconds_count{" + submit + "}"), 3.0);
        QCOMPARE(page.value("mirelo_http_request_duration_seconds_bucket{" + submit + R"(,le="+Inf"})"), 3.0);
        QVERIFY(page.value("mirelo_http_request_duration_seconds_sum{" + submit + "}") > 0);
        QCOMPARE(page.value(R"(mirelo_http_request_duration_seconds_count{route="/health"})"), 1.0);
        QVERIFY(page.value(R"(mirelo_http_request_duration_seconds_bucket{route="/health",le="10"})") == 1.0);
        // A route nobody requested has no series at all. value() would give 0.0 for it either way,
        // so this asks contains().
        QVERIFY(!page.contains(R"(mirelo_http_request_duration_seconds_count{route="/dashboard"})"));
        // The version macro is a string literal, joined at compile time with the raw strings
        // before and after it, which supply the quotes around the label's value.
        QCOMPARE(page.value(R"(mirelo_build_info{version=")" MIRELO_PROJECT_VERSION R"("})"), 1.0);
    }

    // The series of the process itself that Prometheus' users expect, here of the test's own process.
    void processSeries()
    {
        ServerOptions options;
        options.token = token.toStdString();
        InProcessServer server(options);
        const QMap<QByteArray, double> page = scrape(server.port());
        // The bound of 1 MiB tells bytes from other units: a process of 20 MiB would read 20480 if
        // given in KiB and fail.
        QVERIFY(page.value("process_resident_memory_bytes") > 1024 * 1024);
        QVERIFY(page.value("process_virtual_memory_bytes") >= page.value("process_resident_memory_bytes"));
        QVERIFY(page.value("process_cpu_seconds_total") > 0);
        // Standard input, output and error, the listening socket and the scrape's connection at least.
        QVERIFY(page.value("process_open_fds") >= 5);
        QVERIFY(page.value("process_open_fds") < page.value("process_max_fds"));
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        QVERIFY(page.value("process_start_time_seconds") <= now);
        // The value has to be in seconds since the epoch. Milliseconds would exceed now, and the
        // hour of slack covers the tests that ran before this one in the same process.
        QVERIFY(page.value("process_start_time_seconds") > now - 3600);
    }

    void pendingBytesShown()
    {
        ServerOptions options;
        options.token = token.toStdString();
        InProcessServer server(options);
        RawHttpClient unfinished(server.port());
        // Only 5 bytes of the body are sent while the header announces 100000. The gauge must
        // reach the announced length, so it counts what a request may grow to, not just what has
        // arrived.
        unfinished.send("POST " + submitPath + " HTTP/1.1\r\nContent-Length: 100000\r\n\r\n{\"a\":");
        // The server may not have read the header yet at the first scrape, so the page is fetched
        // again until the value shows up or the time runs out.
        QTRY_VERIFY(scrape(server.port()).value("mirelo_http_pending_request_bytes") >= 100000);
    }

    void metricsOnTheirOwnAddress()
    {
        ServerOptions options;
        options.token = token.toStdString();
        options.metricsAddress = "127.0.0.1";
        InProcessServer server(options);
        QVERIFY(server.metricsPort() != 0);
        QVERIFY(server.metricsPort() != server.port());

        QCOMPARE(request(server.port(), "POST", submitPath, "{}").status, 200);
        // No authorization header is sent although a token is configured: on the separate address
        // the metrics are served without it.
        const HttpAnswer answer = request(server.metricsPort(), "GET", "/metrics");
        QCOMPARE(answer.status, 200);
        QCOMPARE(samples(answer.body).value("mirelo_reports_stored_total"), 1.0);
        QCOMPARE(request(server.metricsPort(), "GET", "/health").status, 204);
        // The operator's address serves nothing else, and the public one no metrics.
        QCOMPARE(request(server.metricsPort(), "GET", "/api/products", {}, authorization).status, 404);
        QCOMPARE(request(server.metricsPort(), "POST", submitPath, "{}").status, 404);
        QCOMPARE(request(server.port(), "GET", "/metrics", {}, authorization).status, 404);
    }

    void accessLog_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The number of request lines expected for the three requests the test sends. Other
        // messages, such as those a lower level adds, are not counted.
        QTest::addColumn<int>("lines");
        QTest::addRow("notice, the default") << QStringList() << 0;
        QTest::addRow("info, text") << QStringList{QStringLiteral("--log-level"), QStringLiteral("info")} << 3;
        QTest::addRow("info, logfmt") << QStringList{QStringLiteral("--log-level"), QStringLiteral("info"),
                                                     QStringLiteral("--log-format"), QStringLiteral("logfmt")}
                                      << 3;
        QTest::addRow("info, json") << QStringList{QStringLiteral("--log-level"), QStringLiteral("info"),
                                                   QStringLiteral("--log-format"), QStringLiteral("json")}
                                    << 3;
        QTest::addRow("debug, json") << QStringList{QStringLiteral("--log-level"), QStringLiteral("debug"),
                                                    QStringLiteral("--log-format"), QStringLiteral("json")}
                                     << 3;
    }
    void accessLog()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, lines);
        const std::string url = freshSqliteUrl();
        // The server process works from this database, so the product has to be in it before the
        // process starts.
        Store::open(url)->addProduct("org.example.app");
        ServerProcess server(QStringList{QStringLiteral("--database"), QString::fromStdString(url)} + arguments);
        QVERIFY2(server.started(), qPrintable(server.log()));

        QCOMPARE(request(server.port(), "POST", submitPath, "{\"a\":1}").status, 200);
        QCOMPARE(request(server.port(), "GET", inventedPath).status, 404);
        RawHttpClient client(server.port());
        client.send("HEAD /health HTTP/1.1\r\n\r\n");
        // An answer to HEAD has no body, so only its header section is read.
        QCOMPARE(client.readHead().status, 204);
        // The server is stopped before its log is examined, so that no request line is still to be
        // written.
        QCOMPARE(server.terminate(), 0);

        const bool json = arguments.contains(QLatin1String("json"));
        const bool logfmt = arguments.contains(QLatin1String("logfmt"));
        QList<QMap<QString, QString>> requests;
        for (const QString &line : server.log().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QMap<QString, QString> fields;
            if (json) {
                const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
                QVERIFY2(!object.isEmpty(), qPrintable(line));
                QCOMPARE(object.value(QLatin1String("time")).isString(), true);
                // Numbers are turned into strings so that all formats end up in the same kind of
                // map: a JSON status of 200 compares as "200", just as in logfmt.
                for (auto it = object.begin(); it != object.end(); ++it)
                    fields.insert(it.key(), it.value().isString() ? it.value().toString()
                                                                  : QString::number(it.value().toDouble()));
            } else {
                // Plain lines go through the same parser, which picks out their key=value pairs
                // and passes over the other words.
                fields = logfmtFields(line);
                // A plain line starts with its time, as the others have a field for it.
                static const QRegularExpression timed(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z (.*)$"));
                const QRegularExpressionMatch match = timed.match(line);
                if (!logfmt)
                    QVERIFY2(match.hasMatch(), qPrintable(line));
                // A plain line names its message as the first word after the time and has no msg
                // field. Adding one here lets the filter below treat the three formats alike.
                if (!logfmt && match.captured(1).startsWith(QLatin1String("request ")))
                    fields.insert(QStringLiteral("msg"), QStringLiteral("request"));
            }
            if (fields.value(QStringLiteral("msg")) != QLatin1String("request"))
                continue;
            // Neither the client's address nor what it made up reaches the log.
            QVERIFY2(!line.contains(QLatin1String("127.0.0.1")) && !line.contains(QLatin1String("invented")),
                     qPrintable(line));
            requests.append(fields);
        }
        // This must come before the calls of expect(): a failed comparison leaves the test, so
        // requests[0] to requests[2] are known to exist when they are accessed.
        QCOMPARE(requests.size(), lines);
        if (lines == 0)
            return;
        // QCOMPARE and QVERIFY return from the function they stand in, which here is the lambda. A
        // mismatch is recorded as a failure, but the calls for the remaining requests still run.
        const auto expect = [&](int i, const char *method, const char *route, const char *status) {
            QCOMPARE(requests[i].value(QStringLiteral("method")), QLatin1String(method));
            QCOMPARE(requests[i].value(QStringLiteral("route")), QLatin1String(route));
            QCOMPARE(requests[i].value(QStringLiteral("status")), QLatin1String(status));
            // This holds for the HEAD request too, whose 204 answer has no body, so the logged
            // size must include more than body bytes.
            QVERIFY(requests[i].value(QStringLiteral("bytes")).toInt() > 0);
            bool isNumber = false;
            QVERIFY(requests[i].value(QStringLiteral("duration_ms")).toDouble(&isNumber) >= 0 && isNumber);
        };
        // The requests were sent one after another, each waiting for its answer, so the log is
        // expected to list them in that order.
        expect(0, "POST", "/receiver/submit/{product}", "200");
        expect(1, "GET", "/receiver/submit/{product}", "404");
        expect(2, "HEAD", "/health", "204");
    }
};

MIRELO_TEST_MAIN(tst_ServerMetrics)
#include "tst_servermetrics.moc"
