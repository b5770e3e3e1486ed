// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "bothengines.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include "ingest/reportwriter.h"
#include "store/sqlite/sqlitedatabase.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

constexpr int patience = 30000;

//! The value of one series (name with its labels) on the server's metrics page.
double metric(const InProcessServer &server, const QByteArray &series)
{
    const HttpAnswer answer = request(server.metricsPort(), "GET", "/metrics");
    for (const QByteArray &line : answer.body.split('\n')) {
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1).toDouble();
    }
    return -1;
}

struct Answer
{
    int status = 0;
    bool retryAfter = false;
};

// Reports posted at once, each on a connection of its own, and the answers as they come.
class Posts : public QObject
{
public:
    Posts(quint16 port, int count, const QByteArray &report)
    {
        const QByteArray request = "POST /receiver/submit/org.example.app HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Connection: close\r\nContent-Type: application/json\r\nContent-Length: "
                                   + QByteArray::number(report.size()) + "\r\n\r\n" + report;
        for (int i = 0; i < count; ++i) {
            auto *socket = new QTcpSocket;
            sockets.push_back(socket);
            connect(socket, &QTcpSocket::connected, this, [socket, request] { socket->write(request); });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received[socket] += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket->bytesAvailable() > 0)
                    received[socket] += socket->readAll();
                const QByteArray &answer = received[socket];
                const QByteArray head = answer.left(answer.indexOf("\r\n\r\n")).toLower();
                answers.append({head.split(' ').value(1).toInt(), head.contains("\r\nretry-after: ")});
            });
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
    }
    ~Posts() override
    {
        for (QTcpSocket *socket : sockets) {
            socket->disconnect(this);
            delete socket;
        }
    }

    int count(int status) const
    {
        return int(
            std::count_if(answers.cbegin(), answers.cend(), [&](const Answer &a) { return a.status == status; }));
    }
    bool allRefusedWithRetryAfter() const
    {
        return std::all_of(answers.cbegin(), answers.cend(),
                           [](const Answer &a) { return a.status == 503 && a.retryAfter; });
    }

    QList<Answer> answers;

private:
    std::vector<QTcpSocket *> sockets;
    QHash<QTcpSocket *, QByteArray> received;
};

QByteArray reportOf(int bytes)
{
    return "{\"pad\": \"" + QByteArray(qMax(0, bytes - 12), 'x') + "\"}";
}

} // namespace

// A store that stops answering (PostgreSQL's backends stopped, an SQLite file whose write
// lock another connection holds) costs the server bounded memory, and every client an answer.
class tst_ServerStall : public QObject
{
    Q_OBJECT

private:
    BothEngines engines;

    // Holds the store still from its construction to release() or its end.
    class Stall
    {
    public:
        Stall(const QString &engine, const std::string &url, PostgresCluster &postgres)
            : postgres(engine == QLatin1String("postgresql") ? &postgres : nullptr)
        {
            if (this->postgres) {
                held = this->postgres->pause();
            } else {
                blocker = std::make_unique<SqliteDatabase>(url.substr(std::string_view("sqlite://").size()));
                blocker->execute("BEGIN EXCLUSIVE", {});
                held = true;
            }
        }
        ~Stall() { release(); }
        bool isHeld() const { return held; }
        void release()
        {
            if (!held)
                return;
            held = false;
            if (postgres)
                postgres->resume();
            else
                blocker->execute("ROLLBACK", {});
        }

    private:
        PostgresCluster *postgres;
        std::unique_ptr<SqliteDatabase> blocker;
        bool held = false;
    };

private Q_SLOTS:
    void initTestCase() { engines.start(); }
    void cleanupTestCase() { engines.stop(); }

    // A stopping server refuses the reports that reach the writer after it decided to stop,
    // which it could not answer; those submitted before are still stored and answered.
    void stoppingRefusesNewReports()
    {
        const std::string url = engines.freshUrl(QStringLiteral("sqlite"));
        boost::asio::io_context answers;
        std::vector<bool> stored;
        const auto done = [&](bool isStored) { stored.push_back(isStored); };
        {
            ReportWriter writer(Store::open(url), true, {});
            writer.submit({"p", 1, "{}"}, answers.get_executor(), done);
            writer.refuseNew();
            writer.submit({"p", 2, "{}"}, answers.get_executor(), done);
        }
        // The refusal is answered at once, the stored report on its thread after the commit.
        answers.run();
        QCOMPARE(stored, (std::vector<bool>{false, true}));
        QCOMPARE(Store::open(url)->reportCount("p"), 1);
    }

    // The reports beyond the queue's bound are refused at once; those queued are stored
    // when the store comes back, and only they.
    void queueIsBounded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("reportBytes");
        QTest::addColumn<int>("queueReports");
        QTest::addColumn<int>("queueBytes");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("refused");
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            QTest::addRow("%s, by count", qPrintable(engine)) << engine << 100 << 5 << 1000000 << 5 << 7;
            QTest::addRow("%s, by bytes", qPrintable(engine)) << engine << 100000 << 1000 << 350000 << 3 << 5;
        }
    }
    void queueIsBounded()
    {
        QFETCH(QString, engine);
        QFETCH(int, reportBytes);
        QFETCH(int, queueReports);
        QFETCH(int, queueBytes);
        QFETCH(int, accepted);
        QFETCH(int, refused);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        ServerOptions options;
        options.databaseUrl = engines.freshUrl(engine);
        options.writerQueueReports = size_t(queueReports);
        options.writerQueueBytes = size_t(queueBytes);
        options.commitDeadline = std::chrono::minutes(10);
        options.metricsAddress = "127.0.0.1";
        InProcessServer server(options);

        Stall stall(engine, options.databaseUrl, engines.postgres());
        QVERIFY(stall.isHeld());
        Posts posts(server.port(), accepted + refused, reportOf(reportBytes));
        QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), refused, patience);
        QVERIFY(posts.allRefusedWithRetryAfter());

        stall.release();
        QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), accepted + refused, patience);
        QCOMPARE(posts.count(200), accepted);
        QCOMPARE(posts.count(503), refused);
        QCOMPARE(server.store().reportCount("org.example.app"), accepted);
        QCOMPARE(metric(server, R"(mirelo_http_refusals_total{reason="writer_queue_full"})"), double(refused));
        QCOMPARE(metric(server, R"(mirelo_http_refusals_total{reason="commit_deadline"})"), 0.0);
        QCOMPARE(metric(server, "mirelo_reports_stored_total"), double(accepted));
        QCOMPARE(metric(server, "mirelo_writer_queue_reports"), 0.0);
        QCOMPARE(metric(server, "mirelo_writer_queue_bytes"), 0.0);
    }

    /* /ready tells a load balancer whether reports can be stored now, where /health only
     * says that the process answers: it fails once a report is refused for the stalled
     * store, and while PostgreSQL hangs even before any report came, and passes again once
     * the store answers.
     */
    void readyFollowsTheStore_data() { lateCommitIsRefused_data(); }
    void readyFollowsTheStore()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        ServerOptions options;
        options.databaseUrl = engines.freshUrl(engine);
        options.commitDeadline = std::chrono::seconds(1);
        options.offersPollInterval = std::chrono::milliseconds(100);
        options.metricsAddress = "127.0.0.1";
        InProcessServer server(options);
        QCOMPARE(request(server.port(), "GET", "/ready").status, 204);
        QCOMPARE(request(server.metricsPort(), "GET", "/ready").status, 204);
        {
            const Stall stall(engine, options.databaseUrl, engines.postgres());
            QVERIFY(stall.isHeld());
            if (engine == QLatin1String("postgresql"))
                QTRY_COMPARE_WITH_TIMEOUT(request(server.port(), "GET", "/ready").status, 503, patience);
            Posts posts(server.port(), 1, reportOf(200));
            QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), 1, patience);
            QCOMPARE(posts.count(503), 1);
            const HttpAnswer ready = request(server.port(), "GET", "/ready");
            QCOMPARE(ready.status, 503);
            QVERIFY(ready.body.contains("cannot take reports"));
            QCOMPARE(request(server.metricsPort(), "GET", "/ready").status, 503);
            QCOMPARE(request(server.port(), "GET", "/health").status, 204);
        }
        QTRY_COMPARE_WITH_TIMEOUT(request(server.port(), "GET", "/ready").status, 204, patience);
        Posts posts(server.port(), 1, reportOf(200));
        QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), 1, patience);
        QCOMPARE(posts.count(200), 1);
    }

    /* A report whose commit does not come within the deadline is answered 503 and not
     * stored, and the outage shows in the log as one line when it starts and one when
     * it ends, however many reports it refused.
     */
    void lateCommitIsRefused_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addRow("sqlite") << QStringLiteral("sqlite");
        QTest::addRow("postgresql") << QStringLiteral("postgresql");
    }
    void lateCommitIsRefused()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        constexpr int wave = 20;
        ServerOptions options;
        options.databaseUrl = engines.freshUrl(engine);
        options.commitDeadline = std::chrono::seconds(1);
        options.metricsAddress = "127.0.0.1";
        const CapturedLog log;
        InProcessServer server(options);
        {
            const Stall stall(engine, options.databaseUrl, engines.postgres());
            QVERIFY(stall.isHeld());
            for (int round = 0; round < 2; ++round) {
                Posts posts(server.port(), wave, reportOf(200));
                QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), wave, patience);
                QVERIFY(posts.allRefusedWithRetryAfter());
            }
        }

        // Once the store answers again, the next report is stored (the first may still
        // meet the stall's end).
        int stored = 0;
        for (int attempt = 0; attempt < 20 && stored == 0; ++attempt) {
            Posts posts(server.port(), 1, reportOf(200));
            QTRY_COMPARE_WITH_TIMEOUT(posts.answers.size(), 1, patience);
            stored = posts.count(200);
        }
        QCOMPARE(stored, 1);
        QCOMPARE(server.store().reportCount("org.example.app"), 1);
        QVERIFY(metric(server, R"(mirelo_http_refusals_total{reason="commit_deadline"})") >= 2 * wave);
        QCOMPARE(metric(server, R"(mirelo_http_refusals_total{reason="writer_queue_full"})"), 0.0);
        QCOMPARE(metric(server, "mirelo_reports_stored_total"), 1.0);

        const QStringList lines = log.lines();
        QCOMPARE(lines.filter(QStringLiteral("cannot store reports")).size(), 1);
        const QStringList summary = lines.filter(QStringLiteral("storing reports again"));
        QCOMPARE(summary.size(), 1);
        static const QRegularExpression refusedCount(QStringLiteral("(\\d+) reports were refused"));
        QVERIFY2(refusedCount.match(summary.first()).captured(1).toInt() >= 2 * wave, qPrintable(summary.first()));
    }
};

MIRELO_TEST_MAIN(tst_ServerStall)
#include "tst_serverstall.moc"
