// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The dashboard page in a real headless Chromium against the real server: it must load
// without console errors, chart exactly what the server stored, keep the admin token out
// of every address, and put data into the page as text only.

#include "devtoolsbrowser.h"
#include "devtoolspage.h"
#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtTest/QTest>

#include <memory>
#include <numeric>

namespace {

// initTestCase() registers all three products but sends reports for product and releasedProduct
// only, so emptyProduct stays without any.
const QString product = QStringLiteral("org.example.editor");
const QString emptyProduct = QStringLiteral("org.example.quiet");
const QString releasedProduct = QStringLiteral("org.example.released");
// Parsed as HTML, the image would fail to load and its handler would set window.pwned, which
// chartsTheStoredReports() looks for. A parsed hostileSource would leave a bold element in the
// page instead.
const QString hostileVersion = QStringLiteral("<img src=x onerror=window.pwned=1>");
const QString hostileSource = QStringLiteral("<b>bold</b>");
constexpr int pageTimeoutMs = 15000;

using Counts = QMap<QString, int>;

// Four reports as applications would send them; the last one carries markup in a value
// and in a source name.
QList<QByteArray> reports()
{
    // Single values are sent wrapped in an object under the key "value", while platform is an
    // object with keys of its own and screens is an array of objects.
    const auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(); };
    const auto value = [](const QJsonValue &v) { return QJsonObject{{QStringLiteral("value"), v}}; };
    const auto platform = [](const char *os, const char *version) {
        return QJsonObject{{QStringLiteral("os"), QLatin1String(os)},
                           {QStringLiteral("version"), QLatin1String(version)}};
    };
    const QJsonArray screens{
        QJsonObject{{QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080}, {QStringLiteral("dpi"), 96}}};
    // The tests rely on this mix: applicationVersion is in all 4 reports, platform in 3, qtVersion
    // in 2, screens and startCount in 1 each. Version "2.0" occurs twice and "1.9" once. A report
    // added or changed here shifts the numbers they compare with.
    return {
        json({{QStringLiteral("applicationVersion"), value(QStringLiteral("2.0"))},
              {QStringLiteral("platform"), platform("debian", "12")},
              {QStringLiteral("qtVersion"), value(QStringLiteral("6.4.2"))},
              {QStringLiteral("screens"), screens},
              {QStringLiteral("startCount"), value(3)}}),
        json({{QStringLiteral("applicationVersion"), value(QStringLiteral("2.0"))},
              {QStringLiteral("platform"), platform("windows", "11")},
              {QStringLiteral("qtVersion"), value(QStringLiteral("6.5.0"))}}),
        json({{QStringLiteral("applicationVersion"), value(QStringLiteral("1.9"))},
              {QStringLiteral("platform"), platform("debian", "12")}}),
        json({{QStringLiteral("applicationVersion"), value(hostileVersion)}, {hostileSource, value(1)}}),
    };
}

// Reports of an application with a history of releases; the last one carries more sources
// than the server counts for one report.
QList<QByteArray> releaseReports()
{
    QList<QByteArray> reports;
    // Chosen so that different sort orders give different results: by count, "1.10" with 3 reports
    // would lead; as text, "10.0" would sort below "2.0". Only a comparison number by number puts
    // 10.0 above 2.0.1 and 1.10 above 1.9.
    const QList<const char *> versions{"1.9", "1.10", "1.10", "1.10", "2.0", "10.0", "2.0.1", "2.0.1"};
    // Goes to the first three reports only, giving 3 two reports and 20 one. By count 3 comes
    // first, by size 20 would, so the order shown tells which rule was used.
    const QList<int> startCounts{3, 3, 20};
    for (qsizetype i = 0; i < versions.size(); ++i) {
        QJsonObject report{
            {QStringLiteral("applicationVersion"), QJsonObject{{QStringLiteral("value"), QLatin1String(versions[i])}}}};
        if (i < startCounts.size())
            report.insert(QStringLiteral("startCount"), QJsonObject{{QStringLiteral("value"), startCounts[i]}});
        reports.append(QJsonDocument(report).toJson());
    }
    // One report with 80 sources, source00 to source79, and no applicationVersion. That is 16 more
    // than the 64 that showsWhatTheServerCountedAsOther() expects to see by name.
    QJsonObject crowded;
    for (int i = 0; i < 80; ++i)
        crowded.insert(QStringLiteral("source%1").arg(i, 2, 10, QLatin1Char('0')),
                       QJsonObject{{QStringLiteral("value"), i}});
    reports.append(QJsonDocument(crowded).toJson());
    return reports;
}

// Turns the server's list of objects into the same label-to-count map that chartCounts() makes
// from a chart, so the two can be compared directly. The order of the entries is lost, and of two
// entries with the same label the later one wins.
Counts countsOf(const QJsonArray &entries, const char *labelKey, const char *countKey)
{
    Counts counts;
    for (const QJsonValue &entry : entries)
        counts.insert(entry[QLatin1String(labelKey)].toString(), entry[QLatin1String(countKey)].toInt());
    return counts;
}

QJsonArray distributionOf(const QJsonObject &stats)
{
    // A missing key at either level gives an empty array, so a failed stats() call ends up as an
    // empty map and not as an error here.
    return stats.value(QLatin1String("distribution")).toObject().value(QLatin1String("values")).toArray();
}

QString chartExpression(const char *canvasId)
{
    // Evaluates to null while the canvas has no chart, which chartCounts() turns into an empty
    // map. That lets a test poll a chart that is still being drawn. Only the first dataset is
    // read.
    return QStringLiteral(
               "(() => { const chart = Chart.getChart('%1');"
               " return chart ? { labels: chart.data.labels, values: chart.data.datasets[0].data } : null; })()")
        .arg(QLatin1String(canvasId));
}

// What a chart shows, as label -> value; bars of zero (days without reports) are left out.
Counts chartCounts(DevToolsPage &page, const char *canvasId)
{
    const QJsonObject chart = page.evaluate(chartExpression(canvasId)).toObject();
    const QJsonArray labels = chart[QLatin1String("labels")].toArray();
    const QJsonArray values = chart[QLatin1String("values")].toArray();
    Counts counts;
    // Pairs labels and values by index and stops at the shorter list, so a label without a value
    // is dropped.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i) {
        if (values.at(i).toInt() != 0)
            counts.insert(labels.at(i).toString(), values.at(i).toInt());
    }
    return counts;
}

// Matches part of a label and returns the first hit in key order, or 0 if there is none. The text
// must therefore fit a single label: "2.0" is unambiguous among the versions of reports(), but
// would also match "2.0.1" from releaseReports().
int countForLabelContaining(const Counts &counts, const QString &text)
{
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key().contains(text))
            return it.value();
    }
    return 0;
}

} // namespace

// initTestCase() fills one database and starts one server and one browser for the whole run;
// init() and cleanup() then give each test function, and each data row, a page of its own. The
// test functions submit no reports, so the stored counts stay fixed and the functions do not
// depend on their order.
class tst_DashboardPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void chartsTheStoredReports();
    void switchesTheDistributionSource();
    void showsNoReportsYet();
    void offersAProductChooser();
    void asksForATokenTheServerAccepts();
    void tellsWhenTheServerHasNoToken();
    void fitsTheWindow_data();
    void fitsTheWindow();
    void showsVersionsInVersionOrder_data();
    void showsVersionsInVersionOrder();
    void showsWhatTheServerCountedAsOther();

private:
    void manage(const QStringList &arguments);
    QString stateOf();
    QUrl dashboardUrl(const QString &query, const QString &token);
    QJsonObject stats(const QString &source);
    void saveScreenshot(const QString &name);

    // Shared by the management commands, the main server and the second server in
    // tellsWhenTheServerHasNoToken(), so all of them see the same products.
    const QString database = QString::fromStdString(MireloTest::freshSqliteUrl());
    // Base 36 yields only digits and lower-case letters, so the token can go unescaped into an
    // address, a header and a quoted JavaScript string.
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 36)
                          + QString::number(QRandomGenerator::global()->generate64(), 36);
    std::unique_ptr<MireloTest::ServerProcess> server;
    // Declared before page, which keeps a reference to it: members are destroyed in reverse order,
    // so the page goes first.
    DevToolsBrowser browser;
    std::unique_ptr<DevToolsPage> page;
};

void tst_DashboardPage::initTestCase()
{
    // A skip in initTestCase() skips every test function, so a machine without the browser reports
    // the test as skipped and not as failed.
    if (DevToolsBrowser::executable().isEmpty())
        QSKIP("Chromium is not installed (Debian package chromium); the dashboard page test needs it.");

    manage({QStringLiteral("product"), QStringLiteral("add"), product});
    manage({QStringLiteral("product"), QStringLiteral("add"), emptyProduct});
    manage({QStringLiteral("product"), QStringLiteral("add"), releasedProduct});
    const QString tokenFile =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/token");
    QFile file(tokenFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(token.toLatin1() + '\n');
    // Closing flushes the buffered token to disk before the server is started with this file.
    file.close();

    // MireloTest::ServerProcess is a different type from the global ServerProcess in
    // serverprocess.h: it takes the server's arguments in its constructor and has no start() call
    // here.
    server = std::make_unique<MireloTest::ServerProcess>(
        QStringList{QStringLiteral("--database"), database, QStringLiteral("--token-file"), tokenFile});
    QVERIFY2(server->started(), qPrintable(server->log()));
    // Each report must be accepted with a 2xx status, because the tests compare with exact counts;
    // a single refused report would otherwise show up much later as a wrong bar.
    for (const QByteArray &report : reports()) {
        const int status =
            MireloTest::request(server->port(), "POST", "/receiver/submit/" + product.toLatin1(), report).status;
        QVERIFY2(status >= 200 && status < 300, qPrintable(QStringLiteral("report answered %1").arg(status)));
    }
    for (const QByteArray &report : releaseReports()) {
        const int status =
            MireloTest::request(server->port(), "POST", "/receiver/submit/" + releasedProduct.toLatin1(), report)
                .status;
        QVERIFY2(status >= 200 && status < 300, qPrintable(QStringLiteral("report answered %1").arg(status)));
    }
    QString error;
    QVERIFY2(browser.start(&error), qPrintable(error));
}

void tst_DashboardPage::init()
{
    // A new tab has its own sessionStorage, so a token stored by one test cannot let the next one
    // in, and errors and requests start out empty.
    page = std::make_unique<DevToolsPage>(browser, 1280, 900);
    QVERIFY(page->isOpen());
}

void tst_DashboardPage::cleanup()
{
    page.reset();
}

// Runs a command against the test's database. A failed check returns from this helper only: the
// test is recorded as failed, but the caller goes on with its next statement.
void tst_DashboardPage::manage(const QStringList &arguments)
{
    const MireloTest::CommandResult result =
        MireloTest::runServerCommand(arguments + QStringList{QStringLiteral("--database"), database});
    QVERIFY2(result.exitCode == 0, result.err.constData());
}

QString tst_DashboardPage::stateOf()
{
    // Answers an empty string while there is no body or no state yet, so it can be polled during a
    // navigation. An exception in the page arrives as a string too and simply matches none of the
    // expected states.
    return page->evaluate(QStringLiteral("document.body ? document.body.dataset.state || '' : ''")).toString();
}

// The token travels in the fragment, which a browser does not send to the server. The parameter
// hides the member of the same name, so a test can pass a wrong token; an empty one leaves the
// fragment out. With product the result ends in "dashboard/?product=org.example.editor#token=" and
// the token.
QUrl tst_DashboardPage::dashboardUrl(const QString &query, const QString &token)
{
    QUrl url = server->url().resolved(QUrl(QStringLiteral("dashboard/") + query));
    if (!token.isEmpty())
        url.setFragment(QStringLiteral("token=") + token);
    return url;
}

// Asks the server directly and not through the page, which gives the tests an independent value to
// compare the charts with. These requests do not appear in page->requests and so do not disturb
// the count of data requests. An answer other than 200 gives an empty object.
QJsonObject tst_DashboardPage::stats(const QString &source)
{
    const MireloTest::HttpAnswer answer = MireloTest::request(
        server->port(), "GET", QStringLiteral("/api/products/%1/stats?source=%2").arg(product, source).toLatin1(), {},
        "Authorization: Bearer " + token.toLatin1() + "\r\n");
    return answer.status == 200 ? QJsonDocument::fromJson(answer.body).object() : QJsonObject();
}

void tst_DashboardPage::saveScreenshot(const QString &name)
{
    QFile file(QStringLiteral(MIRELO_SCREENSHOT_DIR "/") + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray png = page->screenshot();
    // Checks the start of the PNG signature, so empty or foreign data fails here and is not saved
    // as a picture. The hexadecimal escape ends after 89 because P is not a hexadecimal digit.
    QVERIFY(png.startsWith("\x89PNG"));
    file.write(png);
    qInfo("screenshot: %s", qPrintable(file.fileName()));
}

void tst_DashboardPage::chartsTheStoredReports()
{
    page->navigate(dashboardUrl(QStringLiteral("?product=") + product, token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    saveScreenshot(QStringLiteral("dashboard.png"));
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));

    // The charts show what the server counted, and that is what was sent.
    const QJsonObject expected = stats(QStringLiteral("applicationVersion"));
    // Without this check, a failed request would give empty maps, and they would equal the maps of
    // charts that show nothing.
    QVERIFY(!expected.isEmpty());
    const Counts perDay = chartCounts(*page, "per-day");
    QCOMPARE(perDay, countsOf(expected.value(QLatin1String("reportsPerDay")).toArray(), "day", "count"));
    // Adds up all days, so the result is 4 even when the reports were submitted on both sides of
    // midnight.
    QCOMPARE(std::accumulate(perDay.cbegin(), perDay.cend(), 0), 4);

    const Counts sources = chartCounts(*page, "sources");
    QCOMPARE(sources, countsOf(expected.value(QLatin1String("sources")).toArray(), "source", "reports"));
    QCOMPARE(sources.value(QStringLiteral("applicationVersion")), 4);
    QCOMPARE(sources.value(QStringLiteral("platform")), 3);
    QCOMPARE(sources.value(QStringLiteral("screens")), 1);

    const Counts versions = chartCounts(*page, "distribution");
    // The address names no source, so this also fixes the default: the page must show the
    // distribution of applicationVersion.
    QCOMPARE(versions, countsOf(distributionOf(expected), "value", "count"));
    QCOMPARE(countForLabelContaining(versions, QStringLiteral("2.0")), 2);
    QCOMPARE(countForLabelContaining(versions, QStringLiteral("1.9")), 1);
    QCOMPARE(countForLabelContaining(versions, hostileVersion), 1);

    // Data went into the page as text: the markup is shown, never parsed.
    QCOMPARE(page->evaluate(QStringLiteral("typeof window.pwned")).toString(), QStringLiteral("undefined"));
    QCOMPARE(page->evaluate(QStringLiteral("document.querySelectorAll('main img, main b').length")).toInt(), 0);
    // Compares with textContent, so the option must show the markup literally, angle brackets
    // included. The name contains no single quote and can stand inside the quoted string.
    QVERIFY(page->evaluate(
                    QStringLiteral("[...document.getElementById('source').options].some(o => o.textContent === '%1')")
                        .arg(hostileSource))
                .toBool());

    // The token stays in this tab: off the address, out of every request's address, only
    // in the Authorization header of the data requests.
    QCOMPARE(page->evaluate(QStringLiteral("sessionStorage.getItem('mirelo.adminToken')")).toString(), token);
    // The address held the token when the page was opened, so the page itself must have removed it
    // by now.
    QVERIFY(!page->evaluate(QStringLiteral("location.href")).toString().contains(token));
    int dataRequests = 0;
    for (const PageRequest &request : std::as_const(page->requests)) {
        QVERIFY2(!request.url.toString().contains(token), qPrintable(request.url.toString()));
        if (request.url.path().startsWith(QLatin1String("/api/"))) {
            ++dataRequests;
            QCOMPARE(request.headers[QLatin1String("Authorization")].toString(), QStringLiteral("Bearer ") + token);
        }
    }
    // The exact number also proves that the header check above ran: with no data request recorded,
    // the loop would have passed without comparing anything.
    QCOMPARE(dataRequests, 2);
}

void tst_DashboardPage::switchesTheDistributionSource()
{
    page->navigate(dashboardUrl(QStringLiteral("?product=") + product, token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);

    // Every stored source can be chosen, the usual ones first.
    const QJsonArray choices =
        page->evaluate(QStringLiteral("[...document.getElementById('source').options].map(o => o.value)")).toArray();
    // Only the first choice is fixed by position; the others may come in any order.
    QCOMPARE(choices.first().toString(), QStringLiteral("applicationVersion"));
    for (const char *source : {"platform", "qtVersion", "screens", "startCount"})
        QVERIFY2(choices.contains(QLatin1String(source)), source);

    // Setting value from a script fires no event, so the change event a user's choice would cause
    // is sent by hand.
    page->evaluate(
        QStringLiteral("(() => { const select = document.getElementById('source'); select.value = 'platform';"
                       " select.dispatchEvent(new Event('change')); })()"));
    const Counts expected = countsOf(distributionOf(stats(QStringLiteral("platform"))), "value", "count");
    // Three of the four reports name a platform, two debian and one windows. A sum of 0 would mean
    // that stats() failed.
    QCOMPARE(std::accumulate(expected.cbegin(), expected.cend(), 0), 3);
    // The state is already "ready" from the first load and cannot show that the switch is done, so
    // the chart itself is polled until it matches the server's numbers.
    QTRY_COMPARE_WITH_TIMEOUT(chartCounts(*page, "distribution"), expected, pageTimeoutMs);
    QCOMPARE(countForLabelContaining(expected, QStringLiteral("debian")), 2);
    QVERIFY(page->evaluate(QStringLiteral("location.search")).toString().contains(QLatin1String("source=platform")));
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::showsNoReportsYet()
{
    page->navigate(dashboardUrl(QStringLiteral("?product=") + emptyProduct, token));
    // The product is registered but has no reports, which must lead to a state of its own and
    // neither to "ready" with blank charts nor to "error".
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("empty"), pageTimeoutMs);
    saveScreenshot(QStringLiteral("dashboard-empty.png"));
    QVERIFY(page->evaluate(QStringLiteral("document.getElementById('charts').hidden")).toBool());
    const QString text = page->evaluate(QStringLiteral("document.getElementById('empty').innerText")).toString();
    QVERIFY2(text.contains(QLatin1String("No reports yet")) && text.contains(emptyProduct), qPrintable(text));
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::offersAProductChooser()
{
    // Without a product in the address the page cannot chart anything yet and has to offer the
    // registered ones.
    page->navigate(dashboardUrl(QString(), token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("choose"), pageTimeoutMs);
    const QJsonArray products =
        page->evaluate(QStringLiteral("[...document.getElementById('product').options].map(o => o.value)")).toArray();
    QVERIFY(products.contains(product));
    QVERIFY(products.contains(emptyProduct));

    // As with the source, the change event is sent by hand. The state moves from "choose" to
    // "ready", so here polling the state is enough to see the new product loaded.
    page->evaluate(QStringLiteral("(() => { const select = document.getElementById('product'); select.value = '%1';"
                                  " select.dispatchEvent(new Event('change')); })()")
                       .arg(product));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    QVERIFY(page->evaluate(QStringLiteral("location.search")).toString().contains(product));
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::asksForATokenTheServerAccepts()
{
    // The token has the right form but the wrong value, so the server refuses the data request and
    // the page must ask for another.
    page->navigate(dashboardUrl(QStringLiteral("?product=") + product, QStringLiteral("not-the-token")));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("token"), pageTimeoutMs);
    QVERIFY(page->evaluate(QStringLiteral("document.getElementById('status').textContent"))
                .toString()
                .contains(QLatin1String("refused")));
    // The comparison with null is made in the page, so that only a true result passes: an
    // exception would come back as a string, which converts to false.
    QVERIFY(page->evaluate(QStringLiteral("sessionStorage.getItem('mirelo.adminToken') === null")).toBool());
    // The refused data request is the only thing the browser may complain about.
    for (const QString &error : std::as_const(page->errors))
        QVERIFY2(error.contains(QLatin1String("401")), qPrintable(error));

    // Drops the expected 401 message, so the check at the end covers only what happens after the
    // right token is entered.
    page->errors.clear();
    // requestSubmit() fires the form's submit event as a click on its button would; submit() would
    // bypass the page's handler.
    page->evaluate(QStringLiteral("(() => { document.getElementById('token').value = '%1';"
                                  " document.getElementById('token-form').requestSubmit(); })()")
                       .arg(token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    QVERIFY(page->evaluate(QStringLiteral("document.getElementById('token-form').hidden")).toBool());
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::tellsWhenTheServerHasNoToken()
{
    // A second server on the same database, started without --token-file. dashboardUrl() builds on
    // the main server's address, so the address is put together here.
    MireloTest::ServerProcess tokenless({QStringLiteral("--database"), database});
    QVERIFY2(tokenless.started(), qPrintable(tokenless.log()));
    page->navigate(tokenless.url().resolved(QUrl(QStringLiteral("dashboard/#token=") + token)));
    // Must be "error" and not "token": the token sent is the one the main server accepts, and
    // entering another would not help. The form therefore has to stay hidden, and the message has
    // to name the missing option.
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("error"), pageTimeoutMs);
    const QString status = page->evaluate(QStringLiteral("document.getElementById('status').textContent")).toString();
    QVERIFY2(status.contains(QLatin1String("403")) && status.contains(QLatin1String("--token-file")),
             qPrintable(status));
    QVERIFY(page->evaluate(QStringLiteral("document.getElementById('token-form').hidden")).toBool());
}

void tst_DashboardPage::fitsTheWindow_data()
{
    // Each row runs with its own init() and cleanup(), and its width also goes into the name of
    // the screenshot, so the two pictures do not overwrite each other.
    QTest::addColumn<int>("width");
    QTest::addRow("phone") << 390;
    QTest::addRow("desktop") << 1280;
}

// Nothing is cut off at the right: not the summary, no card, not the latest day's bar.
void tst_DashboardPage::fitsTheWindow()
{
    QFETCH(int, width);
    // Replaces the page of 1280 pixels from init(); the old tab is closed by the assignment.
    page = std::make_unique<DevToolsPage>(browser, width, 844);
    page->navigate(dashboardUrl(QStringLiteral("?product=%1&source=screens").arg(product), token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    saveScreenshot(QStringLiteral("dashboard-%1.png").arg(width));

    // The page's width, less a scroll bar where there is one.
    const int visible = page->evaluate(QStringLiteral("document.documentElement.clientWidth")).toInt();
    // Allows up to 29 pixels for the scroll bar: at a width of 390, values from 361 to 390 pass. A
    // page laid out for another width fails here before the edges are compared with it.
    QVERIFY(visible > width - 30 && visible <= width);
    // A scrollWidth above clientWidth would mean that something sticks out and the page can be
    // scrolled sideways.
    QCOMPARE(page->evaluate(QStringLiteral("document.documentElement.scrollWidth")).toInt(), visible);
    const QString rightEdges = QStringLiteral("[...document.querySelectorAll('#summary, .card, canvas')].map(e => "
                                              "Math.ceil(e.getBoundingClientRect().right))");
    // The edges were rounded up, so even a fraction counts: in a visible width of 390, an edge at
    // 390.2 becomes 391 and fails.
    for (const QJsonValue &right : page->evaluate(rightEdges).toArray())
        QVERIFY2(right.toInt() <= visible, qPrintable(QStringLiteral("right edge at %1").arg(right.toInt())));
    // A bar is drawn inside the canvas and has no element of its own to measure. Its x is the
    // middle of the bar, relative to the canvas, so the canvas's left edge and half the bar's
    // width are added: 20 + 340 + 10 / 2 gives 365.
    const int lastBarRight =
        page->evaluate(QStringLiteral("(() => { const chart = Chart.getChart('per-day');"
                                      " const bars = chart.getDatasetMeta(0).data;"
                                      " const bar = bars[bars.length - 1];"
                                      " return Math.ceil(chart.canvas.getBoundingClientRect().left + bar.x"
                                      " + bar.width / 2); })()"))
            .toInt();
    // The lower bound catches a failed evaluation, as an exception's text converts to 0.
    QVERIFY2(lastBarRight > 0 && lastBarRight <= visible, qPrintable(QString::number(lastBarRight)));
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::showsVersionsInVersionOrder_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QJsonArray>("labels");
    // The expected labels follow from releaseReports(): for versions the order is by version
    // number whatever the counts, for startCount it is by count, with 3 from two reports before 20
    // from one.
    QTest::addRow("versions newest first")
        << QStringLiteral("applicationVersion")
        << QJsonArray{QStringLiteral("10.0"), QStringLiteral("2.0.1"), QStringLiteral("2.0"), QStringLiteral("1.10"),
                      QStringLiteral("1.9")};
    QTest::addRow("plain numbers by count")
        << QStringLiteral("startCount") << QJsonArray{QStringLiteral("3"), QStringLiteral("20")};
}

void tst_DashboardPage::showsVersionsInVersionOrder()
{
    QFETCH(QString, source);
    QFETCH(QJsonArray, labels);
    page->navigate(dashboardUrl(QStringLiteral("?product=%1&source=%2").arg(releasedProduct, source), token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    saveScreenshot(QStringLiteral("dashboard-%1.png").arg(source));
    // Reads the labels straight from the chart, because chartCounts() returns a map sorted by key
    // and would lose the very order tested here.
    QCOMPARE(page->evaluate(QStringLiteral("Chart.getChart('distribution').data.labels")).toArray(), labels);
    QVERIFY2(page->errors.isEmpty(), qPrintable(page->errors.join(u'\n')));
}

void tst_DashboardPage::showsWhatTheServerCountedAsOther()
{
    page->navigate(dashboardUrl(QStringLiteral("?product=") + releasedProduct, token));
    QTRY_COMPARE_WITH_TIMEOUT(stateOf(), QStringLiteral("ready"), pageTimeoutMs);
    const Counts sources = chartCounts(*page, "sources");
    // The 16 sources of the crowded report that are not listed by name count together as one
    // report, not as 16.
    QCOMPARE(sources.value(QStringLiteral("(other sources)")), 1);
    QCOMPARE(sources.value(QStringLiteral("applicationVersion")), 8);
    // The crowded report shows with as many of its sources as one report may add.
    QCOMPARE(sources.size(), 2 + 64 + 1);
}

// The class is declared in a source file with Q_OBJECT, so the moc output has to be included below
// for its slots to be found.
MIRELO_TEST_MAIN(tst_DashboardPage)
#include "tst_dashboardpage.moc"
