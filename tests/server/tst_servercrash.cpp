// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgrescluster.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Number of submissions kept open at once: each finished one starts the next, so requests are
// still under way when the server is stopped.
constexpr int inFlight = 24;
// Number of reports answered with 200 before the server is stopped.
constexpr int acknowledgedBeforeKill = 300;

} // namespace

// A server killed while clients keep submitting has stored every report it answered 200.
class tst_ServerCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acknowledgedReportsSurviveKill_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("killed");
        QTest::addRow("sqlite, SIGKILL") << QStringLiteral("sqlite") << true;
        QTest::addRow("postgresql, SIGKILL") << QStringLiteral("postgresql") << true;
        // Stopped as by systemd: whatever it stored, it also answered.
        QTest::addRow("sqlite, SIGTERM") << QStringLiteral("sqlite") << false;
    }
    // Numbers the reports, submits them until enough are acknowledged, stops the server in the
    // midst of the traffic and then compares the numbers acknowledged with those found in the
    // database.
    void acknowledgedReportsSurviveKill()
    {
        QFETCH(QString, engine);
        QFETCH(bool, killed);
        // Declared before the server, so it is destroyed after it and the database outlives its
        // client.
        std::unique_ptr<PostgresCluster> postgres;
        std::string url = freshSqliteUrl();
        if (engine == QLatin1String("postgresql")) {
            postgres = std::make_unique<PostgresCluster>();
            if (!postgres->isRunning())
                QSKIP(qPrintable(QStringLiteral("no PostgreSQL server could be started: ") + postgres->whyNot()));
            url = postgres->freshDatabase();
        }
        Store::open(url)->addProduct("org.example.app");
        ServerProcess server({QStringLiteral("--database"), QString::fromStdString(url)});
        QVERIFY2(server.started(), qPrintable(server.log()));

        QNetworkAccessManager network;
        QNetworkRequest request(server.url().resolved(QUrl(QStringLiteral("receiver/submit/org.example.app"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QSet<int> acknowledged;
        int sent = 0;
        int pending = 0;
        bool stopped = false;
        QEventLoop loop;
        // A std::function, because the lambda has to call itself by name. It captures the locals
        // by reference, so none of its handlers may run after this method returns.
        std::function<void()> submit = [&] {
            const int number = sent++;
            ++pending;
            QNetworkReply *reply =
                network.post(request, QJsonDocument(QJsonObject{{QStringLiteral("n"), number}}).toJson());
            // reply and number are captured by value, as they end with this call of submit.
            connect(reply, &QNetworkReply::finished, &loop, [&, reply, number] {
                reply->deleteLater();
                --pending;
                if (reply->error() == QNetworkReply::NoError
                    && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                    acknowledged.insert(number);
                if (!stopped && acknowledged.size() >= acknowledgedBeforeKill) {
                    // Set before the server is stopped, so that a handler running meanwhile
                    // neither stops it again nor submits more.
                    stopped = true;
                    if (killed)
                        server.kill();
                    else
                        QCOMPARE(server.terminate(), 0);
                }
                // Once stopped, the remaining replies, failed ones included, count pending down to
                // 0 and the last one ends the loop.
                if (!stopped)
                    submit();
                else if (pending == 0)
                    loop.quit();
            });
        };
        for (int i = 0; i < inFlight; ++i)
            submit();
        loop.exec();

        QSet<int> stored;
        Store::open(url)->forEachReport("org.example.app", [&](std::int64_t, std::string_view json) {
            // The length is passed along because a string_view need not end in a null byte.
            stored.insert(QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())))
                              .object()
                              .value(QLatin1String("n"))
                              .toInt());
        });
        QVERIFY(acknowledged.size() >= acknowledgedBeforeKill);
        // With 0, 1 and 2 acknowledged and 0, 1 and 3 stored, 2 is lost. Report 3 is no failure
        // after SIGKILL, which can strike between storing and answering.
        const QSet<int> lost = acknowledged - stored;
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 acknowledged reports lost").arg(lost.size())));
        if (!killed) {
            const QSet<int> unanswered = stored - acknowledged;
            QVERIFY2(unanswered.isEmpty(),
                     qPrintable(QStringLiteral("%1 stored reports unanswered").arg(unanswered.size())));
        }
    }
};

MIRELO_TEST_MAIN(tst_ServerCrash)
#include "tst_servercrash.moc"
