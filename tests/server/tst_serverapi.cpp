// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Has to stand before the header built from it, as globals of one file are initialised in order.
const QByteArray token = "s3cret-token";
// A complete header line with its line end, as request() takes extra headers in raw form.
const QByteArray authorization = "Authorization: Bearer " + token + "\r\n";

// Milliseconds since 1970, negative for earlier times. The times used here end in Z, so the
// results don't depend on the machine's time zone.
std::int64_t at(const char *isoTime)
{
    return QDateTime::fromString(QLatin1String(isoTime), Qt::ISODate).toMSecsSinceEpoch();
}

// Parsing both sides makes comparisons ignore white space and the order of members, though not the
// order in arrays. Text that is no object gives an empty one, so an expected array has to be
// wrapped in an object first.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// Sends real HTTP requests to a server in this process and compares the answers. Test data is put
// straight into the server's store, so the tests don't depend on the routes that receive reports.
class tst_ServerApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so none sees what another has stored.
    void init()
    {
        ServerOptions options;
        options.token = token.toStdString();
        server = std::make_unique<InProcessServer>(options);
    }
    void cleanup() { server.reset(); }

    // Without a token of its own the server refuses the data routes altogether. The answer is 403
    // and not 401, since no token a client could send would help.
    void dataRoutesRefusedWithoutConfiguredToken()
    {
        InProcessServer open{ServerOptions()};
        const HttpAnswer answer = request(open.port(), "GET", "/api/products", {}, authorization);
        QCOMPARE(answer.status, 403);
        QVERIFY(!json(answer.body).value(QLatin1String("error")).toString().isEmpty());
    }

    // The wrong tokens are near misses: one differs in its last letter, one is cut short, one has
    // a character more. A comparison that stops at the shorter length would let the last two
    // through.
    void tokenChecked_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("status");
        QTest::addRow("none") << QByteArray() << 401;
        QTest::addRow("wrong") << QByteArray("Authorization: Bearer s3cret-tokem\r\n") << 401;
        QTest::addRow("prefix of the token") << QByteArray("Authorization: Bearer s3cret\r\n") << 401;
        QTest::addRow("longer than the token") << QByteArray("Authorization: Bearer s3cret-token2\r\n") << 401;
        QTest::addRow("other scheme") << QByteArray("Authorization: Basic " + token + "\r\n") << 401;
        QTest::addRow("right") << authorization << 200;
    }
    void tokenChecked()
    {
        QFETCH(QByteArray, header);
        QFETCH(int, status);
        // Both data routes are tried, so a check missing from one of them shows.
        for (const QByteArray &path :
             {QByteArray("/api/products"), QByteArray("/api/products/org.example.app/stats")}) {
            const HttpAnswer answer = request(server->port(), "GET", path, {}, header);
            QCOMPARE(answer.status, status);
            // HTTP wants a 401 to name the scheme to use, also when another scheme was tried.
            if (status == 401)
                QCOMPARE(answer.headers.value("www-authenticate"), QByteArray("Bearer"));
        }
    }

    void products()
    {
        // org.example.app is in the store from the start, so the answer lists two.
        server->store().addProduct("org.example.b");
        const HttpAnswer answer = request(server->port(), "GET", "/api/products", {}, authorization);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(json(answer.body), json(R"({"products":["org.example.app","org.example.b"]})"));
    }

    // Gives the "distribution" part of the answer for each query; the rest of the answer is the
    // same for all rows and is written out in stats().
    void stats_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("distribution");
        // Without a source the distribution is still there, with an empty name and no values.
        QTest::addRow("no source") << QByteArray() << QByteArray(R"({"source":"","values":[],"otherValues":0})");
        // A map becomes one text of "key: value" pairs. Two of the three reports have the same
        // one, and the more frequent comes first.
        QTest::addRow("a map with its keys")
            << QByteArray("?source=platform")
            << QByteArray(R"({"source":"platform","values":[{"value":"os: linux, version: 12","count":2},)"
                          R"({"value":"os: windows, version: 11","count":1}],"otherValues":0})");
        // The whole list makes one value, its entries joined by " | ". The report with two screens
        // therefore counts once, under a value of its own, and adds nothing to that of the single
        // screen.
        QTest::addRow("a list counted once per report")
            << QByteArray("?source=screens")
            << QByteArray(R"({"source":"screens","values":[{"value":"dpi: 96, width: 1920","count":1},)"
                          R"({"value":"dpi: 96, width: 1920 | dpi: 192, width: 3840","count":1}],"otherValues":0})");
        // %56 is "V", so the query has to be decoded to find qtVersion. The map {"value":"6.4.2"}
        // shows as 6.4.2, without its key.
        QTest::addRow("a map of one value as the value")
            << QByteArray("?source=qt%56ersion")
            << QByteArray(R"({"source":"qtVersion","values":[{"value":"6.4.2","count":1}],"otherValues":0})");
        QTest::addRow("source nobody sends")
            << QByteArray("?source=none") << QByteArray(R"({"source":"none","values":[],"otherValues":0})");
    }
    void stats()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, distribution);
        // Two reports lie at the first and last second of 2 March and have to fall on the same UTC
        // day. They are not in order of time, and the one of another product must not show up in
        // any figure.
        server->store().insertReports(
            {
                {"org.example.app", at("2026-03-02T23:59:59Z"),
                 R"({"platform":{"os":"linux","version":"12"},"screens":[{"dpi":96,"width":1920},{"dpi":192,"width":3840}]})"},
                {"org.example.app", at("2026-03-01T00:00:00Z"), R"({"platform":{"os":"windows","version":"11"}})"},
                {"org.example.app", at("2026-03-02T00:00:00Z"),
                 R"({"platform":{"os":"linux","version":"12"},"qtVersion":{"value":"6.4.2"},"screens":[{"dpi":96,"width":1920}]})"},
                {"org.example.other", at("2026-03-02T00:00:00Z"), R"({"other":{}})"},
            },
            true);

        const HttpAnswer answer =
            request(server->port(), "GET", "/api/products/org.example.app/stats" + query, {}, authorization);
        QCOMPARE(answer.status, 200);
        // Sources come with the most reported first: platform is in all three reports, screens in
        // two, qtVersion in one.
        const QJsonObject expected = json(R"({"product":"org.example.app",
            "reportsPerDay":[{"day":"2026-03-01","count":1},{"day":"2026-03-02","count":2}],
            "sources":[{"source":"platform","reports":3},{"source":"screens","reports":2},{"source":"qtVersion","reports":1}],
            "otherSources":0,
            "distribution":)" + distribution
                                          + "}");
        QCOMPARE(json(answer.body), expected);
    }

    void statsReadAwkwardReports()
    {
        // Stored as checked: escaped names, repeated names, brackets and commas in strings.
        server->store().insertReports(
            {
                {"org.example.app", at("2026-03-01T12:00:00Z"),
                 "{\"a\":{\"s\":\"x,}]\\\"{\"},\"q\\u0074\":[\"[1,2]\",{\"k\":{\"n\":[1,2]}}],\"a\":\"last\"}"},
                {"org.example.app", at("2026-03-01T13:00:00Z"), "{\"qt\":7,\"b\":[]}"},
                {"org.example.app", at("1969-12-31T23:00:00Z"), "{}"},
            },
            false);
        // Fetches the figures for one source, so the same reports can be looked at from several
        // sides.
        const auto stats = [&](const QByteArray &source) {
            return json(request(server->port(), "GET", "/api/products/org.example.app/stats?source=" + source, {},
                                authorization)
                            .body);
        };
        const QJsonObject qt = stats("qt");
        // The report from 1969 has a negative time, one hour before the epoch. Its day has to be
        // rounded down; a division that rounds towards zero would put it on 1970-01-01.
        QCOMPARE(qt.value(QLatin1String("reportsPerDay")).toArray(),
                 json(R"({"a":[{"day":"1969-12-31","count":1},{"day":"2026-03-01","count":2}]})")
                     .value(QLatin1String("a"))
                     .toArray());
        QCOMPARE(qt.value(QLatin1String("sources")).toArray(),
                 json(R"({"a":[{"source":"qt","reports":2},{"source":"a","reports":1},{"source":"b","reports":1}]})")
                     .value(QLatin1String("a"))
                     .toArray());
        // The string "[1,2]" stays one entry although it looks like a list. The map beside it is
        // shown by key, and the map nested within that as JSON.
        QCOMPARE(
            qt.value(QLatin1String("distribution")).toObject().value(QLatin1String("values")).toArray(),
            json("{\"a\":[{\"value\":\"7\",\"count\":1},{\"value\":\"[1,2] | k: {\\\"n\\\":[1,2]}\",\"count\":1}]}")
                .value(QLatin1String("a"))
                .toArray());
        // Of the repeated name the last value counts. The first, a map whose string is full of
        // quotes and brackets, has to be skipped without losing the place.
        QCOMPARE(stats("a").value(QLatin1String("distribution")).toObject().value(QLatin1String("values")).toArray(),
                 json(R"({"a":[{"value":"last","count":1}]})").value(QLatin1String("a")).toArray());
    }

    // Anyone who may post can send a report of thousands of members, each once: what it
    // adds to the figures stays bounded, the rest is counted as "other".
    void statsBoundWhatOneReportAdds()
    {
        QJsonObject members;
        // With the list added below, the report has 5001 different members.
        for (int i = 0; i < 5000; ++i)
            members.insert(QStringLiteral("m%1").arg(i), QJsonObject{{QStringLiteral("value"), i}});
        QJsonArray list;
        for (int i = 0; i < 5000; ++i)
            list.append(i);
        members.insert(QStringLiteral("list"), list);
        server->store().insertReports({{"org.example.app", at("2026-03-01T12:00:00Z"),
                                        QJsonDocument(members).toJson(QJsonDocument::Compact).toStdString()}},
                                      false);
        const QJsonObject stats = json(
            request(server->port(), "GET", "/api/products/org.example.app/stats?source=list", {}, authorization).body);
        // 64 sources are listed. The 4937 names left over appear as 1 in otherSources, so a single
        // report can't inflate that figure either.
        QCOMPARE(stats.value(QLatin1String("sources")).toArray().size(), 64);
        QCOMPARE(stats.value(QLatin1String("otherSources")).toInt(), 1);
        const QJsonArray values =
            stats.value(QLatin1String("distribution")).toObject().value(QLatin1String("values")).toArray();
        // 5000 entries still make one value, counted once.
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first()[QLatin1String("count")].toInt(), 1);
        QVERIFY(values.first()[QLatin1String("value")].toString().startsWith(QLatin1String("0 | 1 | 2")));
        // Joined in full the list would run to thousands of characters; the value is cut at 200.
        QCOMPARE(values.first()[QLatin1String("value")].toString().size(), 200);
    }

    // The token is right here, so the 404 is about the product and not about access.
    void statsOfUnknownProduct()
    {
        const HttpAnswer answer =
            request(server->port(), "GET", "/api/products/org.example.none/stats", {}, authorization);
        QCOMPARE(answer.status, 404);
        QVERIFY(!json(answer.body).value(QLatin1String("error")).toString().isEmpty());
    }

    // The page itself is open, while the data it could show stays behind the token of the API
    // routes.
    void dashboardServedWithoutToken()
    {
        const HttpAnswer page = request(server->port(), "GET", "/dashboard/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.headers.value("content-type").startsWith("text/html"));
        QVERIFY(!page.body.isEmpty());
        // The redirect adds the slash, without which a browser would resolve the page's relative
        // links against the root.
        const HttpAnswer bare = request(server->port(), "GET", "/dashboard");
        QCOMPARE(bare.status, 301);
        QCOMPARE(bare.headers.value("location"), QByteArray("/dashboard/"));
        QCOMPARE(request(server->port(), "GET", "/dashboard/no-such-file.js").status, 404);
    }

    // Routes outside the data API. The health check answers without a body, and an unknown path
    // still gets its error as JSON.
    void otherRoutes()
    {
        QCOMPARE(request(server->port(), "GET", "/health").status, 204);
        const HttpAnswer missing = request(server->port(), "GET", "/nothing/here");
        QCOMPARE(missing.status, 404);
        QVERIFY(!json(missing.body).value(QLatin1String("error")).toString().isEmpty());
        // The path exists and the token is right, so the wrong method gives 405 and not 404.
        QCOMPARE(request(server->port(), "POST", "/api/products", "{}", authorization).status, 405);
    }

private:
    // Set by init() and released by cleanup(), so it is there for the whole of each test.
    std::unique_ptr<InProcessServer> server;
};

MIRELO_TEST_MAIN(tst_ServerApi)
#include "tst_serverapi.moc"
