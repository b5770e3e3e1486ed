// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

const QByteArray submitPath = "/receiver/submit/org.example.app";
const QByteArray headerStart = "POST " + submitPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";

QByteArray reportHeader(qsizetype length)
{
    return headerStart + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// A JSON object of exactly \a size bytes.
QByteArray reportOfSize(qsizetype size)
{
    return "{\"a\":\"" + QByteArray(size - 8, 'x') + "\"}";
}

// Deadlines far beyond any test's run, so that only the bound under test cuts a client off.
ServerOptions patientServer()
{
    ServerOptions options;
    options.threads = 1;
    options.headerTimeout = std::chrono::minutes(10);
    options.readTimeout = std::chrono::minutes(10);
    return options;
}

} // namespace

class tst_ServerLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unfinishedBodiesShareOneBudget()
    {
        ServerOptions options = patientServer();
        options.maxPendingBytes = 256 * 1024;
        InProcessServer server(options);
        const QByteArray report = reportOfSize(100 * 1000);

        // Each holds about 100 kB until its last byte comes, so only two fit.
        std::vector<std::unique_ptr<RawHttpClient>> clients;
        for (int i = 0; i < 4; ++i) {
            clients.push_back(std::make_unique<RawHttpClient>(server.port()));
            clients.back()->send(reportHeader(report.size()) + report.chopped(1));
        }
        std::vector<HttpAnswer> answers(clients.size());
        const auto refused = [&] {
            int count = 0;
            for (size_t i = 0; i < clients.size(); ++i) {
                if (answers[i].status == 0)
                    answers[i] = clients[i]->read(1);
                count += answers[i].status == 503;
            }
            return count;
        };
        QTRY_COMPARE(refused(), 2);
        for (size_t i = 0; i < clients.size(); ++i) {
            if (answers[i].status == 503) {
                QVERIFY(answers[i].headers.value("retry-after").toInt() > 0);
                continue;
            }
            QCOMPARE(answers[i].status, 0);
            clients[i]->send(report.right(1));
            QCOMPARE(clients[i]->read().status, 200);
        }
        // What the finished requests held is free again.
        QCOMPARE(request(server.port(), "POST", submitPath, report).status, 200);
        QCOMPARE(server.store().reportCount("org.example.app"), 3);
    }

    void completeRequestGetsInAtTheCap_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QByteArray>("younger");
        QTest::addColumn<bool>("olderEvicted");
        QTest::addRow("both in the header: the older goes") << headerStart << headerStart << true;
        QTest::addRow("the older has sent its header: the younger goes")
            << reportHeader(10) + "{\"a\"" << headerStart << false;
    }
    void completeRequestGetsInAtTheCap()
    {
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, younger);
        QFETCH(bool, olderEvicted);
        ServerOptions options = patientServer();
        options.maxConnections = 3;
        InProcessServer server(options);

        // Each health check is answered only once the server has taken in what came before it,
        // and it closes its connection so as not to count against the cap.
        const auto settled = [&] {
            return request(server.port(), "GET", "/health", {}, "Connection: close\r\n").status;
        };
        RawHttpClient first(server.port());
        first.send(older);
        QCOMPARE(settled(), 204);
        RawHttpClient second(server.port());
        second.send(younger);
        QCOMPARE(settled(), 204);
        RawHttpClient third(server.port());
        third.send(headerStart);
        QCOMPARE(settled(), 204);

        // The cap is reached; the complete request still gets in, in place of the slowest.
        QCOMPARE(request(server.port(), "POST", submitPath, "{}").status, 200);
        QVERIFY((olderEvicted ? first : second).waitForClosed());
        QVERIFY(third.isConnected());
        QCOMPARE(server.store().reportCount("org.example.app"), 1);
    }

    void capDerivedFromTheDescriptorLimit()
    {
        const std::string url = freshSqliteUrl();
        Store::open(url)->addProduct("org.example.app");
        ServerProcess server({QStringLiteral("--database"), QString::fromStdString(url)},
                             QProcessEnvironment::systemEnvironment(), 128);
        QVERIFY2(server.started(), qPrintable(server.log()));

        // More slow clients than the server has descriptors.
        std::vector<std::unique_ptr<RawHttpClient>> slow;
        for (int i = 0; i < 200; ++i) {
            slow.push_back(std::make_unique<RawHttpClient>(server.port()));
            slow.back()->send(headerStart);
        }
        QCOMPARE(request(server.port(), "POST", submitPath, "{}").status, 200);
        QVERIFY(slow.front()->waitForClosed());
    }

    void headerSectionHasItsOwnDeadline()
    {
        ServerOptions options = patientServer();
        options.headerTimeout = std::chrono::milliseconds(300);
        InProcessServer server(options);

        RawHttpClient body(server.port());
        body.send(reportHeader(7) + "{\"a\"");
        RawHttpClient header(server.port());
        header.send(headerStart);
        QVERIFY(header.waitForClosed());
        // The body came first, so it outlived the header deadline that closed the other one.
        QVERIFY(body.isConnected());
        body.send(":1}");
        QCOMPARE(body.read().status, 200);
    }
};

MIRELO_TEST_MAIN(tst_ServerLimits)
#include "tst_serverlimits.moc"
