// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The dashboard's counts on both engines: what one report and one day may add, that the
// rollups follow the reports through inserts, purges, removal and an upgrade, and that
// long results come row by row.

#include "bothengines.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include "store/opendatabase.h"
#include "store/rollups.h"

#include <QtTest/QTest>

#include <map>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// One day in milliseconds. The constant after it is an exact multiple, 20513 days, so it falls on
// a UTC midnight: adding a few thousand milliseconds stays within one day, and adding whole days
// lands on midnights again.
constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;
// 2026-03-01T00:00:00Z
constexpr std::int64_t march1 = 1772323200000;

// Fills the pattern's %1 with 0 to count - 1, padded to four digits: a count of 300 and "s%1" give
// s0000 to s0299. The fixed width makes text order the same as number order.
QStringList numbered(int count, const QString &pattern)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(pattern.arg(i, 4, 10, QLatin1Char('0')));
    return texts;
}

// Adds up the counts of a list of names, either sources or values. An empty list gives 0, which
// the comparison in contributionsBounded() relies on.
std::int64_t sum(const std::vector<std::pair<std::string, std::int64_t>> &counts)
{
    std::int64_t total = 0;
    for (const auto &entry : counts)
        total += entry.second;
    return total;
}

// What the dashboard should show, counted from the stored reports themselves.
std::map<std::int64_t, std::int64_t> recountedDays(Store &store, const std::string &product)
{
    std::map<std::int64_t, std::int64_t> days;
    // The first report of a day creates its entry at 0 before the increment. A day without reports
    // therefore has no key at all, and a rollup that kept an emptied day with a count of 0 would
    // compare unequal.
    store.forEachReport(product, [&](std::int64_t time, std::string_view) { ++days[dayOf(time)]; });
    return days;
}

// The rollups' side of the comparison with recountedDays(). Copying the pairs into a map makes
// both sides the same type. No source is named, since just the reports per day are used here.
std::map<std::int64_t, std::int64_t> countedDays(Store &store, const std::string &product)
{
    const ProductCounts counts = store.productCounts(product, {});
    return {counts.reportsPerDay.begin(), counts.reportsPerDay.end()};
}

} // namespace

// The engines are started once for the whole class and shared by its tests. Each run of a test
// opens a database of its own, so the exact counts expected below never include reports of another
// run.
class tst_ServerStats : public QObject
{
    Q_OBJECT

private:
    BothEngines engines;

private Q_SLOTS:
    void initTestCase() { engines.start(); }
    void cleanupTestCase() { engines.stop(); }

    // Each row gives the reports of a single day, the source whose values are asked for, and the
    // four counts expected back. The rows pin three bounds: 64 sources listed from one report, 256
    // sources in a day, and 100 values of a source in a day.
    void contributionsBounded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("listedSources");
        QTest::addColumn<int>("otherSources");
        QTest::addColumn<int>("listedValues");
        QTest::addColumn<int>("otherValues");

        const QString manyMembers = QLatin1Char('{') + numbered(5000, QStringLiteral("\"m%1\":1")).join(u',') + u'}';
        const QString longName = QString(201, u'n');
        for (const QString &engine : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
            // Puts the engine in front of the row's name, so that the same case on two engines
            // gets two distinct names. It returns the row itself, for the columns to be streamed
            // into.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(engine), name);
            };
            // Of 5000 members 64 are listed. The other 4936 add 1 and not 4936, because what is
            // counted is reports that had further sources.
            row("thousands of sources in one report")
                << engine << QStringList{manyMembers} << QStringLiteral("m0000") << 64 << 1 << 1 << 0;
            // Two sources are listed, a and b, and a has a single value although it is written
            // twice.
            row("a repeated member counts once") << engine << QStringList{QStringLiteral(R"({"a":1,"a":2,"b":3})")}
                                                 << QStringLiteral("a") << 2 << 0 << 1 << 0;
            // The repeated m0000 comes after 70 members, when the 64 places are taken. It already
            // holds one of them, so it must stay listed with one value; the single "other" stands
            // for the members past the 64th.
            row("a member repeated past the listed sources keeps its place")
                << engine
                << QStringList{QLatin1Char('{') + numbered(70, QStringLiteral("\"m%1\":1")).join(u',')
                               + QStringLiteral(",\"m0000\":2}")}
                << QStringLiteral("m0000") << 64 << 1 << 1 << 0;
            // Every report brings a source of its own: 256 find room and 300 - 256 = 44 reports go
            // under "other". s0299 comes last and is among those, so it has no values to show.
            row("more sources in a day than it keeps") << engine << numbered(300, QStringLiteral("{\"s%1\":1}"))
                                                       << QStringLiteral("s0299") << 256 << 44 << 0 << 0;
            // The two extra reports repeat a source that found no room, and each counts again: 44
            // + 2 = 46. All three reports with s0299 fall into the second half of the 302, hence
            // into one transaction.
            row("a source past the day's room, in several reports of one commit")
                << engine
                << numbered(300, QStringLiteral("{\"s%1\":1}")) + QStringList(2, QStringLiteral("{\"s0299\":1}"))
                << QStringLiteral("s0299") << 256 << 46 << 0 << 0;
            // One source with 150 different values: 100 are listed and the remaining 50 reports
            // are counted as other values. The source itself is listed, so no report has other
            // sources.
            row("more values in a day than it keeps")
                << engine << numbered(150, QStringLiteral("{\"v\":{\"value\":\"%1\"}}")) << QStringLiteral("v") << 1
                << 0 << 100 << 50;
            // The name of 201 characters is not listed and puts its report under "other", while b
            // from the same report is listed as usual. Asking for the long name finds no values.
            row("a name too long to show") << engine << QStringList{QStringLiteral("{\"%1\":1,\"b\":1}").arg(longName)}
                                           << longName << 1 << 1 << 0 << 0;
        }
    }
    // Stores the row's reports as one day of one product, then checks the day's total, the four
    // bounded counts and how they add up.
    void contributionsBounded()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, reports);
        QFETCH(QString, source);
        QFETCH(int, listedSources);
        QFETCH(int, otherSources);
        QFETCH(int, listedValues);
        QFETCH(int, otherValues);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        std::vector<Report> batch;
        for (int i = 0; i < reports.size(); ++i)
            batch.push_back({"p", march1 + i, reports.at(i).toStdString()});
        // Two transactions, so that the day's bounds hold against counts already stored too.
        const auto half = batch.begin() + std::ptrdiff_t(batch.size() / 2);
        // A row with a single report has half equal to begin(), so this call gets an empty batch
        // and the next one the report. An empty batch must therefore be accepted.
        store->insertReports({batch.begin(), half}, true);
        store->insertReports({half, batch.end()}, true);

        const ProductCounts counts = store->productCounts("p", source.toStdString());
        // The bounds apply to sources and values and never to the reports: all of them count for
        // their day, including those under "other".
        QCOMPARE(counts.reportsPerDay,
                 (std::vector<std::pair<std::int64_t, std::int64_t>>{{dayOf(march1), reports.size()}}));
        QCOMPARE(int(counts.sources.size()), listedSources);
        QCOMPARE(counts.reportsWithOtherSources, otherSources);
        QCOMPARE(int(counts.values.size()), listedValues);
        QCOMPARE(counts.otherValues, otherValues);
        // The source may be missing from the list, as s0299 and the overlong name are. The check
        // below then expects its values to add up to 0.
        const auto carried = std::find_if(counts.sources.begin(), counts.sources.end(),
                                          [&](const auto &entry) { return entry.first == source.toStdString(); });
        // Every report carrying the source is either under one of its values or under "other".
        QCOMPARE(sum(counts.values) + counts.otherValues, carried == counts.sources.end() ? 0 : carried->second);
    }

    void longValueCut_data() { BothEngines::addRows(); }
    void longValueCut()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        // Cut right after a character of four UTF-8 bytes, which stays whole.
        const QString value = QString(198, u'x') + QString::fromUtf8("\xf0\x9f\x98\x80") + QString(20, u'y');
        // The value is put between the quotes as it is, which works because none of its characters
        // needs escaping in JSON.
        store->insertReports({{"p", march1, "{\"v\":\"" + value.toStdString() + "\"}"}}, true);
        const ProductCounts counts = store->productCounts("p", "v");
        // The 20 trailing letters are replaced by one ellipsis, U+2026, and the value still counts
        // as a single one.
        QCOMPARE(counts.values.size(), size_t(1));
        QCOMPARE(QString::fromStdString(counts.values.front().first),
                 QString(198, u'x') + QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0x2026));
    }

    // The first column is JSON text that becomes the member's value unchanged, and the second is
    // the label it must be counted under.
    void valuesReadAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addRow("fraction's last zeros") << QStringLiteral("1.50") << QStringLiteral("1.5");
        QTest::addRow("whole fraction") << QStringLiteral("2.0") << QStringLiteral("2");
        // The fraction goes but the sign stays, so -0 and 0 are different labels.
        QTest::addRow("negative zero") << QStringLiteral("-0.0") << QStringLiteral("-0");
        QTest::addRow("exponent") << QStringLiteral("1e3") << QStringLiteral("1000");
        // Twenty digits do not fit a signed 64-bit integer. The label keeps 17 significant digits,
        // as many as a double needs to be told from its neighbours, and the last three digits are
        // lost.
        QTest::addRow("many digits") << QStringLiteral("12345678901234567890")
                                     << QStringLiteral("1.2345678901234567e+19");
        QTest::addRow("literal") << QStringLiteral("null") << QStringLiteral("null");
        // Members are sorted by key and joined with ", ", so that two reports which differ just in
        // the order of their members share one label.
        QTest::addRow("map in key order") << QStringLiteral(R"({"b":1,"a":true})") << QStringLiteral("a: true, b: 1");
        QTest::addRow("repeated key") << QStringLiteral(R"({"a":1,"a":2})") << QStringLiteral("a: 2");
        // An object holding nothing but "value" stands for what is inside it. The inner object is
        // then shown as JSON, not as "x: 1" like a map at the top level.
        QTest::addRow("one value") << QStringLiteral(R"({"value":{"x":1}})") << QStringLiteral(R"({"x":1})");
        // In JSON, k ends in an escaped backslash directly before its closing quote, and m starts
        // and ends with escaped quotes. Taking the quote after k's backslashes for an escaped one
        // would run the two members together.
        QTest::addRow("escaped quotes and backslashes")
            << QStringLiteral("{\"k\":\"x\\\\\",\"m\":\"\\\"y\\\\\\\"\"}") << QStringLiteral("k: x\\, m: \"y\\\"");
        QString largeMap;
        QStringList sortedKeys;
        // Writes the members from k19 down to k00, the reverse of the order expected, while
        // prepend() builds the expected label in ascending order.
        for (int i = 19; i >= 0; --i) {
            largeMap += QStringLiteral("%1\"k%2\":%3")
                            .arg(largeMap.isEmpty() ? "{" : ",")
                            .arg(i, 2, 10, QLatin1Char('0'))
                            .arg(i);
            // k07 is first written with 7 and then again at the end of the map with 70. The label
            // must show the later value, in the key's sorted place.
            sortedKeys.prepend(QStringLiteral("k%1: %2").arg(i, 2, 10, QLatin1Char('0')).arg(i == 7 ? 70 : i));
        }
        QTest::addRow("large map in key order, a repeated key once")
            << largeMap + QStringLiteral(",\"k07\":70}") << sortedKeys.join(QStringLiteral(", "));
        QTest::addRow("empty list") << QStringLiteral("[]") << QStringLiteral("(none)");
        // Elements are joined with " | ". A list inside the list stays JSON, while a map inside it
        // is labelled like one at the top level.
        QTest::addRow("mixed list") << QStringLiteral(R"([1,[2,3],{"a":null},"b"])")
                                    << QStringLiteral("1 | [2,3] | a: null | b");
    }
    // Runs on SQLite alone, one fresh database for each value. The value goes into the report
    // without quotes, so a new row has to be valid JSON by itself.
    void valuesReadAsWritten()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        const auto store = Store::open(freshSqliteUrl());
        store->insertReports({{"p", march1, "{\"v\":" + value.toStdString() + "}"}}, true);
        const ProductCounts counts = store->productCounts("p", "v");
        QCOMPARE(counts.values.size(), size_t(1));
        QCOMPARE(QString::fromStdString(counts.values.front().first), label);
    }

    // Escapes that the report check lets through but no database takes as text.
    void escapesReadAsText_data() { BothEngines::addRows(); }
    void escapesReadAsText()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        // The raw string literal leaves the escapes for the store to decode: a NUL inside a name,
        // half a surrogate pair at the start of a value and in a list, and a whole pair that must
        // become one character.
        store->insertReports(
            {{"p", march1, R"({"a\u0000b":"\ud800x","c":"\ud83d\ude00\u00e9\n","d":["\udc00",{"k\u0074":1.50}]})"}},
            true);
        // U+FFFD in UTF-8. It takes the place of the NUL and of each lone surrogate, so the source
        // has to be asked for by its replaced name.
        const std::string replacement = "\xef\xbf\xbd";
        const ProductCounts counts = store->productCounts("p", "a" + replacement + "b");
        QCOMPARE(counts.sources.size(), size_t(3));
        QCOMPARE(counts.sources.front().first, "a" + replacement + "b");
        QCOMPARE(counts.values, (std::vector<std::pair<std::string, std::int64_t>>{{replacement + "x", 1}}));
        QCOMPARE(store->productCounts("p", "c").values.front().first, std::string("\xf0\x9f\x98\x80\xc3\xa9\n"));
        QCOMPARE(store->productCounts("p", "d").values.front().first, replacement + " | kt: 1.5");
    }

    void rollupsFollowTheReports_data() { BothEngines::addRows(); }
    // Compares the rollups with a recount of the stored reports after inserts, after a purge and
    // after a product's removal.
    void rollupsFollowTheReports()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        for (int batch = 0; batch < 4; ++batch) {
            std::vector<Report> reports;
            for (int i = 0; i < 30; ++i) {
                // Reports are 72 minutes apart, 20 to a day, so a batch of 30 covers a day and a
                // half. Batch 1 starts at noon of the second day, which makes two batches add to
                // the same day's count.
                const std::int64_t time = march1 + (batch * 30 + i) * (dayMSecs / 20);
                reports.push_back({i % 3 ? "p" : "q", time, "{\"n\":{\"value\":" + std::to_string(i % 4) + "}}"});
            }
            store->insertReports(reports, true);
        }
        QCOMPARE(countedDays(*store, "p"), recountedDays(*store, "p"));
        QCOMPARE(countedDays(*store, "q"), recountedDays(*store, "q"));

        // A purge cut in the middle of a day leaves that day counted as far as it is stored.
        store->purgeReportsBefore(march1 + 2 * dayMSecs + dayMSecs / 3);
        // The cut-off is eight hours into the third day. Of that day's 20 reports the seven up to
        // 07:12 go and the 13 from 08:24 on stay, so its count has to shrink rather than vanish.
        QCOMPARE(countedDays(*store, "p"), recountedDays(*store, "p"));
        QCOMPARE(countedDays(*store, "p").begin()->first, dayOf(march1) + 2);
        const ProductCounts p = store->productCounts("p", "n");
        // Every report has n with one of four values, well within the bounds, so the values left
        // must add up to exactly the reports left.
        QCOMPARE(sum(p.values), store->reportCount("p"));
        QCOMPARE(p.sources, (std::vector<std::pair<std::string, std::int64_t>>{{"n", store->reportCount("p")}}));

        QVERIFY(store->removeProduct("q"));
        // Asking for a removed product gives empty counts and no error.
        QVERIFY(store->productCounts("q", "n").reportsPerDay.empty());
        QVERIFY(store->productCounts("q", "n").values.empty());
        QVERIFY(!store->productCounts("p", "n").reportsPerDay.empty());
    }

    // A database written before the rollups existed gets them counted when it is opened.
    void upgradeCountsStoredReports_data() { BothEngines::addRows(); }
    void upgradeCountsStoredReports()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const std::string url = engines.freshUrl(engine);
        {
            // The raw connection lives just in this block, so it is gone before the store opens
            // the same database.
            auto raw = openDatabase(url);
            // SQLite numbers the rows of an INTEGER PRIMARY KEY by itself, while PostgreSQL needs
            // a serial type for that. The other statements are the same for both engines.
            const std::string serial =
                engine == QLatin1String("sqlite") ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
            for (const std::string &statement : {
                     std::string("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
                     std::string("INSERT INTO schema_version (version) VALUES (1)"),
                     std::string("CREATE TABLE products (id TEXT PRIMARY KEY)"),
                     std::string("CREATE TABLE surveys (uuid TEXT PRIMARY KEY, product TEXT NOT NULL, url TEXT NOT "
                                 "NULL, target TEXT NOT NULL, active INTEGER NOT NULL, created_at BIGINT NOT NULL)"),
                     "CREATE TABLE reports (id " + serial
                         + ", product TEXT NOT NULL, received_at BIGINT NOT NULL, data TEXT NOT NULL)",
                     std::string("CREATE INDEX reports_by_time ON reports (received_at)"),
                     std::string("CREATE TABLE offers_version (version BIGINT NOT NULL)"),
                     std::string("INSERT INTO offers_version (version) VALUES (1)"),
                     std::string("INSERT INTO products (id) VALUES ('p')"),
                 })
                raw->execute(statement);
            // More than one batch of the upgrade's counting.
            for (int i = 0; i < 2500; ++i)
                raw->execute("INSERT INTO reports (product, received_at, data) VALUES ('p', $1, $2)",
                             {march1 + i * 60000, std::string_view(i % 2 ? R"({"a":1})" : R"({"a":2,"b":[]})")});
        }
        // Opening finds version 1 and counts the 2500 reports. They are a minute apart, which
        // makes 41 hours and 40 minutes, so the counts spread over two days.
        const auto store = Store::open(url);
        const ProductCounts counts = store->productCounts("p", "a");
        QCOMPARE(countedDays(*store, "p"), recountedDays(*store, "p"));
        // All 2500 reports have a, and the 1250 with an even number have b too. The value of a is
        // 2 in those and 1 in the others, 1250 each.
        QCOMPARE(counts.sources, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 2500}, {"b", 1250}}));
        QCOMPARE(counts.values, (std::vector<std::pair<std::string, std::int64_t>>{{"1", 1250}, {"2", 1250}}));
    }

    // A long result is handed out row by row; a reader that stops early leaves the
    // connection ready for the next statement.
    void longResultsStreamed_data() { BothEngines::addRows(); }
    void longResultsStreamed()
    {
        QFETCH(QString, engine);
        SKIP_UNLESS_ENGINE_RUNS(engines, engine);
        const auto store = Store::open(engines.freshUrl(engine));
        std::vector<Report> reports;
        for (int i = 0; i < 5000; ++i)
            reports.push_back({"p", march1 + i, "{\"i\":" + std::to_string(i) + "}"});
        store->insertReports(reports, true);

        std::int64_t expected = march1;
        // Times must rise by one from row to row, so a missing, repeated or misplaced row shows at
        // once. The check after it catches a result that ends early.
        store->forEachReport("p", [&](std::int64_t time, std::string_view) { QCOMPARE(time, expected++); });
        QCOMPARE(expected, march1 + 5000);

        // A type of its own, unrelated to StoreError, shows that forEachReport() passes on
        // whatever the reader throws.
        struct Enough
        {};
        int seen = 0;
        QVERIFY_THROWS_EXCEPTION(Enough, store->forEachReport("p", [&](std::int64_t, std::string_view) {
            if (++seen == 10)
                throw Enough();
        }));
        // No further row was handed out after the throw, although 4990 were still to come.
        QCOMPARE(seen, 10);
        QCOMPARE(store->reportCount("p"), 5000);
        // A write after the abandoned read, on the same store. The report has no sources, and the
        // product exists already, so it need not be created.
        store->insertReports({{"p", march1, "{}"}}, false);
        QCOMPARE(store->reportCount("p"), 5001);
    }
};

// The generated moc file has to be included below because the Q_OBJECT class is defined in this
// source file and not in a header.
MIRELO_TEST_MAIN(tst_ServerStats)
#include "tst_serverstats.moc"
