// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "ingest/reportcheck.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

const QByteArray submitPath = "/receiver/submit/org.example.app";

// Builds a complete request whose Content-Length is counted from the body. A wrong length would
// make the server wait for more bytes or read the rest as the next request. There is no Connection
// header, so under HTTP/1.1 the connection stays open, which the keep-alive and idle tests need.
QByteArray post(const QByteArray &path, const QByteArray &body)
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The object counts as the first level and the arrays make up the rest: nested(3) gives
// {"a":[[]]}. The depth must be at least 2, as 1 would leave the key without a value and so give
// invalid JSON.
QByteArray nested(int depth)
{
    return "{\"a\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// A JSON object of exactly \a size bytes.
QByteArray reportOfSize(qsizetype size)
{
    // The text around the padding takes 8 bytes, 6 before it and 2 after it, so size must be at
    // least 8.
    return "{\"a\":\"" + QByteArray(size - 8, 'x') + "\"}";
}

// A body that isn't a JSON object, or whose "error" is missing, empty or not a string, ends up as
// an empty string here and fails the check. The content type must match exactly, without
// parameters.
bool isJsonError(const HttpAnswer &answer)
{
    return answer.headers.value("content-type") == "application/json"
           && !QJsonDocument::fromJson(answer.body).object().value(QLatin1String("error")).toString().isEmpty();
}

} // namespace

// Each test, and each data row, talks to a server of its own over real sockets, so the report
// counts start at zero and can be compared with exact numbers.
class tst_ServerRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ServerOptions options;
        // Short, so that the tests that wait for the server to drop a silent connection finish
        // quickly. Those tests allow 5000 ms for it.
        options.readTimeout = std::chrono::milliseconds(500);
        server = std::make_unique<InProcessServer>(options);
    }
    void cleanup() { server.reset(); }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");

        QTest::addRow("not JSON") << post(submitPath, "hello") << 400;
        QTest::addRow("cut-off JSON") << post(submitPath, "{\"a\":") << 400;
        QTest::addRow("array") << post(submitPath, "[{\"a\":1}]") << 400;
        QTest::addRow("string") << post(submitPath, "\"report\"") << 400;
        QTest::addRow("empty body") << post(submitPath, "") << 400;
        // One level past the limit; acceptedAtTheLimits() posts the deepest report that still
        // passes.
        QTest::addRow("nesting too deep") << post(submitPath, nested(maximumReportDepth + 1)) << 400;
        QTest::addRow("unknown product") << post("/receiver/submit/org.example.other", "{}") << 404;
        QTest::addRow("no product") << post("/receiver/submit/", "{}") << 404;
        QTest::addRow("product with a slash") << post("/receiver/submit/org.example.app/x", "{}") << 404;
        // The line feed is percent-encoded because a raw one would break up the request line.
        QTest::addRow("product with a control character") << post("/receiver/submit/org.example.app%0A", "{}") << 404;
        QTest::addRow("wrong method") << QByteArray("PUT " + submitPath + " HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}")
                                      << 405;
        QTest::addRow("not HTTP") << QByteArray("HELLO THERE\r\n\r\n") << 400;
        QTest::addRow("bad content length")
            << QByteArray("POST " + submitPath + " HTTP/1.1\r\nContent-Length: x\r\n\r\n{}") << 400;
        QTest::addRow("header section over 16 KiB")
            << QByteArray("POST " + submitPath + " HTTP/1.1\r\nX-Padding: " + QByteArray(16 * 1024, 'p')
                          + "\r\nContent-Length: 2\r\n\r\n{}")
            << 431;
        const QByteArray chunked = "POST " + submitPath + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        // Neither this extension nor the trailer in the next row is ever finished with a line end,
        // so the server has to refuse while it is still reading, not once the line is complete.
        QTest::addRow("chunk extension over 16 KiB") << chunked + "1;a=" + QByteArray(17 * 1024, 'e') << 431;
        QTest::addRow("trailer over 16 KiB") << chunked + "1\r\na\r\n0\r\nX-T: " + QByteArray(17 * 1024, 't') << 431;
        const QByteArray coded = "POST " + submitPath + " HTTP/1.1\r\nTransfer-Encoding: ";
        QTest::addRow("transfer coding not ending in chunked") << coded + "chunked, identity\r\n\r\n{}" << 501;
        QTest::addRow("transfer coding other than chunked") << coded + "gzip\r\n\r\n{}" << 501;
        // The body is correctly chunked, which leaves the list of codings as the reason for the
        // refusal.
        QTest::addRow("transfer coding before chunked") << coded + "gzip, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" << 501;
        // The first field is empty and the second names the codings, so looking at the first field
        // alone would miss gzip.
        QTest::addRow("transfer coding in a second field")
            << coded + "\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"
            << 501;
        QTest::addRow("chunked twice") << coded + "chunked, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" << 400;
        // The same coding without a length gets 501; the conflict between the two framing headers
        // takes precedence and gives 400.
        QTest::addRow("transfer coding beside a length") << coded + "gzip\r\nContent-Length: 2\r\n\r\n{}" << 400;
    }
    void refused()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);

        RawHttpClient client(server->port());
        client.send(raw);
        const HttpAnswer answer = client.read();
        QCOMPARE(answer.status, status);
        QVERIFY(isJsonError(answer));
        // A valid report afterwards is the only one stored.
        QCOMPARE(request(server->port(), "POST", submitPath, "{}").status, 200);
        // Had the refused request been stored as well, this would be 2.
        QCOMPARE(server->store().reportCount("org.example.app"), 1);
        QCOMPARE(server->store().reportCount("org.example.other"), 0);
    }

    void headAnswersLikeGet_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addRow("health") << QByteArray("/health");
        QTest::addRow("probe") << submitPath;
        QTest::addRow("dashboard page") << QByteArray("/dashboard/");
        QTest::addRow("no such route") << QByteArray("/nowhere");
    }
    void headAnswersLikeGet()
    {
        QFETCH(QByteArray, path);
        const HttpAnswer get = request(server->port(), "GET", path);
        RawHttpClient client(server->port());
        // The GET is sent in the same write, straight after the HEAD. If the server sent a body
        // for the HEAD, those bytes would stand where the answer to the GET is expected.
        client.send("HEAD " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /health HTTP/1.1\r\n\r\n");
        // Reads the head alone, since the headers may announce the length of a body that a HEAD
        // answer doesn't carry.
        const HttpAnswer head = client.readHead();
        QCOMPARE(head.status, get.status);
        QCOMPARE(head.headers, get.headers);
        // No body follows the head: the next answer comes right after it.
        QCOMPARE(client.read().status, 204);
    }

    void acceptedAtTheLimits()
    {
        // Exactly 1048576 bytes pass; the next test declares one byte more and gets 413.
        QCOMPARE(request(server->port(), "POST", submitPath, reportOfSize(1024 * 1024)).status, 200);
        QCOMPARE(request(server->port(), "POST", submitPath, nested(maximumReportDepth)).status, 200);
        QCOMPARE(server->store().reportCount("org.example.app"), 2);
    }

    void oversizedBodyRefusedBeforeItIsSent()
    {
        RawHttpClient client(server->port());
        // Only the head is sent, so the refusal has to come from the declared length.
        client.send("POST " + submitPath + " HTTP/1.1\r\nContent-Length: " + QByteArray::number(1024 * 1024 + 1)
                    + "\r\n\r\n");
        const HttpAnswer answer = client.read();
        QCOMPARE(answer.status, 413);
        QVERIFY(isJsonError(answer));
        QVERIFY(client.waitForClosed());
    }

    void oversizedChunkedBodyRefused()
    {
        RawHttpClient client(server->port());
        client.send("POST " + submitPath + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray chunk(64 * 1024, ' ');
        // Sixteen chunks of 65536 bytes make exactly 1 MiB, and the seventeenth goes over it. The
        // closing zero chunk is not sent, so the server can't wait for the end of the body. The
        // loop stops early if the server has already hung up.
        for (int i = 0; i <= 16 && client.isConnected(); ++i)
            client.send(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
        QCOMPARE(client.read().status, 413);
        QCOMPARE(server->store().reportCount("org.example.app"), 0);
    }

    void slowClientCutOff_data()
    {
        QTest::addColumn<QByteArray>("partial");
        QTest::addRow("in the header") << QByteArray("POST " + submitPath + " HTTP/1.1\r\nContent-Len");
        QTest::addRow("in the body") << QByteArray("POST " + submitPath
                                                   + " HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"a\"");
        // Nothing is sent at all, so the time limit must also cover a connection that has not
        // begun a request.
        QTest::addRow("idle between requests") << QByteArray();
    }
    void slowClientCutOff()
    {
        QFETCH(QByteArray, partial);
        RawHttpClient client(server->port());
        client.send(partial);
        QVERIFY(client.waitForClosed(5000));
        QCOMPARE(server->store().reportCount("org.example.app"), 0);
    }

    void idleAfterAnAnswerCutOff()
    {
        // The answer's write has a longer deadline than the wait for the next request.
        RawHttpClient client(server->port());
        client.send(post(submitPath, "{\"a\":1}"));
        QCOMPARE(client.read().status, 200);
        QVERIFY(client.waitForClosed(5000));
    }

    void bodyCutOffByTheClient()
    {
        {
            RawHttpClient client(server->port());
            // The 7 bytes sent are valid JSON by themselves, though 100 were announced. A server
            // that stored whatever had arrived would therefore keep a report that looks sound.
            client.send("POST " + submitPath + " HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"a\":1}");
        }
        QCOMPARE(request(server->port(), "POST", submitPath, "{\"b\":2}").status, 200);
        int stored = 0;
        server->store().forEachReport("org.example.app", [&](std::int64_t, std::string_view json) {
            // Counted before the comparison, because a failing QCOMPARE returns from the lambda
            // only and not from the test.
            ++stored;
            QCOMPARE(json, std::string_view("{\"b\":2}"));
        });
        QCOMPARE(stored, 1);
    }

    void keepAliveServesSeveralRequests()
    {
        RawHttpClient client(server->port());
        // Both requests go out in one write, so the server must keep the bytes it read past the
        // first body and answer in order. The third request follows once both answers are in.
        client.send(post(submitPath, "{\"a\":1}") + "GET " + submitPath + " HTTP/1.1\r\n\r\n");
        QCOMPARE(client.read().status, 200);
        QCOMPARE(client.read().status, 200);
        client.send(post(submitPath, "{\"a\":2}"));
        const HttpAnswer third = client.read();
        QCOMPARE(third.status, 200);
        QCOMPARE(QJsonDocument::fromJson(third.body).object(),
                 QJsonObject({{QStringLiteral("surveys"), QJsonArray()}}));
        // The two POSTs count; the GET on the same path stores nothing.
        QCOMPARE(server->store().reportCount("org.example.app"), 2);
    }

    void anyProductAcceptedWhenAsked()
    {
        ServerOptions options;
        options.acceptAnyProduct = true;
        // A second server with its own options; the one from init() keeps refusing unknown
        // products.
        InProcessServer open(options);
        QCOMPARE(request(open.port(), "GET", "/receiver/submit/org.example.new").status, 200);
        QCOMPARE(request(open.port(), "POST", "/receiver/submit/org.example.new", "{}").status, 200);
        // Accepting any product doesn't lift the check on the name: a control character still
        // gives 404, and the count below stays at 1.
        QCOMPARE(request(open.port(), "POST", "/receiver/submit/org.example.new%01", "{}").status, 404);
        QVERIFY(open.store().hasProduct("org.example.new"));
        QCOMPARE(open.store().reportCount("org.example.new"), 1);
    }

    void bodyAskedForWhenClientWaits()
    {
        RawHttpClient client(server->port());
        // The client announces 7 bytes and holds them back until the interim answer 100 arrives.
        // The final answer is then a second one on the same connection.
        client.send("POST " + submitPath + " HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 7\r\n\r\n");
        QCOMPARE(client.read().status, 100);
        client.send("{\"a\":1}");
        QCOMPARE(client.read().status, 200);
        QCOMPARE(server->store().reportCount("org.example.app"), 1);
    }

private:
    // Replaced by init() and destroyed by cleanup() around each data row, so no reports or
    // connections carry over.
    std::unique_ptr<InProcessServer> server;
};

MIRELO_TEST_MAIN(tst_ServerRequests)
#include "tst_serverrequests.moc"
