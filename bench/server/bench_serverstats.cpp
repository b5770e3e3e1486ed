// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The dashboard's statistics and the export at scale, on SQLite and PostgreSQL, against
// the real mirelo-server program on 127.0.0.1:
//   - hostile reports: 20 reports of 75,000 distinct member names each, then the time of
//     the statistics request and the server's memory (peak and resident) after it;
//   - 10^4, 10^5 and 10^6 stored reports of a realistic shape over 90 days: the median
//     time of the statistics request, the server's peak memory before and after those
//     requests, and the time and peak memory of "mirelo-server export". The baseline,
//     measured in the same run, is one pass over every stored report of the product,
//     which is what statistics computed from the reports must at least read.
//
// Usage: bench_serverstats [--server PATH] [--largest N] [--hostile-only] [--sqlite-only]
//   --server PATH   the mirelo-server to measure in the hostile case (another build, to
//                   compare); the scale cases always use this build's.
//   --largest N     the largest stored report count (default 1000000)

#include "httpclient.h"
#include "postgrescluster.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include "store/store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>

using namespace MireloTest;
using namespace mirelo::server;

// Drives a running server over HTTP and the export command as a child process, and prints their
// times and memory for each database engine. main reads the options, then gives hostileReports and
// atScale a fresh database each, first on SQLite and then on PostgreSQL if it is available.
// hostileReports submits its reports through the server, while atScale writes them straight to the
// Store before a server is started on the same database. Both time statsRequest and read the
// server's memory from /proc, so they need Linux. A failed step ends the program through qFatal
// instead of yielding a figure.
extern char **environ;

namespace {

// Shared by tokenFile, which writes it for the server, and statsRequest, which sends it as the
// bearer token; the two must agree.
const QByteArray token = "bench-token";
constexpr std::int64_t dayMSecs = 24 * 60 * 60 * 1000;

// Both fields stay 0 when the process's status file cannot be opened, for instance because the
// process has ended.
struct Memory
{
    qint64 peakKiB = 0;
    qint64 residentKiB = 0;
};

Memory memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Memory memory;
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // Works for both fields because "VmHWM:" and "VmRSS:" are six characters long: "VmHWM:
        // 20480 kB" gives 20480. It is called only after the prefix has matched, as a shorter line
        // has no number to take.
        const auto value = [&] { return line.mid(6).trimmed().split(' ').first().toLongLong(); };
        if (line.startsWith("VmHWM:"))
            memory.peakKiB = value();
        else if (line.startsWith("VmRSS:"))
            memory.residentKiB = value();
    }
    return memory;
}

QString tokenFile()
{
    const QString path =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/token");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // The rights are narrowed before the token is written, so it does not go into a file that
        // still has its default rights.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(token + '\n');
    }
    return path;
}

// One GET of the statistics with a generous wait: the old way takes seconds.
HttpAnswer statsRequest(quint16 port, const QByteArray &product, const QByteArray &source)
{
    // Every request opens a connection of its own, so the measured times include connecting. The
    // product and source go into the request line unescaped, so callers must pass names that need
    // no URL encoding.
    RawHttpClient client(port);
    client.send("GET /api/products/" + product + "/stats?source=" + source
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n\r\n");
    return client.read(600000);
}

qint64 reportsIn(const HttpAnswer &answer)
{
    // Adds up the daily counts, so days with 3 and 4 reports give 7. A body that is not the
    // expected JSON gives 0, because Qt's JSON accessors answer empty values for whatever is
    // absent.
    qint64 total = 0;
    for (const QJsonValue &day :
         QJsonDocument::fromJson(answer.body).object().value(QLatin1String("reportsPerDay")).toArray())
        total += day[QLatin1String("count")].toInteger();
    return total;
}

double medianStatsMs(quint16 port, const QByteArray &product, const QByteArray &source, int runs)
{
    // Needs at least one run, since the middle sample is read without a check. Callers pass odd
    // counts, so there is a true middle: index 1 of 3, index 10 of 21.
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const HttpAnswer answer = statsRequest(port, product, source);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (answer.status != 200)
            qFatal("statistics answered %d: %s", answer.status, answer.body.constData());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct ChildRun
{
    double seconds = 0;
    qint64 peakKiB = 0;
    // Remains -1 if the program could not be started or was ended by a signal, so a check against
    // 0 covers those cases too.
    int exitCode = -1;
};

// Runs a program with its standard output thrown away and answers its own peak memory.
ChildRun runMeasured(const QStringList &command)
{
    std::vector<QByteArray> words;
    for (const QString &word : command)
        words.push_back(word.toLocal8Bit());
    // These pointers refer to the bytes held in words, which therefore has to stay alive and
    // unchanged until the child has been spawned.
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    // posix_spawn finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    ChildRun run;
    // posix_spawn does not search PATH, so the first word of the command must be a path to the
    // program. The child gets this process's environment.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        // wait4 reports the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
        // largest peak among all children waited for so far. Linux states ru_maxrss in KiB, the
        // unit of peakKiB.
        wait4(pid, &status, 0, &usage);
        run.seconds = double(timer.nsecsElapsed()) / 1e9;
        run.peakKiB = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void hostileReports(const QString &engine, const std::string &url, const QString &program)
{
    ServerProcess server(program,
                         {QStringLiteral("--database"), QString::fromStdString(url),
                          QStringLiteral("--accept-any-product"), QStringLiteral("--token-file"), tokenFile()});
    if (!server.started())
        qFatal("the server did not start: %s", qPrintable(server.log()));
    const Memory atStart = memoryOf(server.processId());
    // The result line below spells out 20 and 75,000 as text, so it must change together with
    // these two constants.
    constexpr int reports = 20;
    constexpr int members = 75000;
    for (int r = 0; r < reports; ++r) {
        QByteArray body = "{";
        // Numbering runs on across reports, so no name repeats: the first report holds s0 to
        // s74999, the second starts at s75000, and all 20 together bring 1,500,000 names. The
        // comma is left out before the first member only.
        for (int m = 0; m < members; ++m)
            body += (m ? ",\"s" : "\"s") + QByteArray::number(r * members + m) + "\":1";
        body += '}';
        const int status = request(server.port(), "POST", "/receiver/submit/org.example.hostile", body).status;
        if (status < 200 || status >= 300)
            qFatal("a hostile report answered %d", status);
    }
    // The writer commits in the background: ask until all 20 are counted.
    QElapsedTimer timer;
    HttpAnswer answer;
    do {
        // Restarted on each pass, so firstMs is the time of the last request in the loop, normally
        // the first one to count all 20 reports, and not the time spent waiting for the writer.
        timer.start();
        answer = statsRequest(server.port(), "org.example.hostile", "s0");
    } while (answer.status == 200 && reportsIn(answer) < reports);
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const double medianMs = medianStatsMs(server.port(), "org.example.hostile", "s0", 3);
    const Memory after = memoryOf(server.processId());
    std::printf("%-10s hostile: 20 reports x 75,000 members: statistics %.1f ms (median of 3 after the first, %.1f "
                "ms); server memory at start %.1f MiB, peak %.1f MiB, resident after %.1f MiB; answer %lld bytes\n",
                qPrintable(engine), medianMs, firstMs, atStart.peakKiB / 1024.0, after.peakKiB / 1024.0,
                after.residentKiB / 1024.0, qlonglong(answer.body.size()));
}

// A report as applications send them: a dozen sources, values from small sets, and two
// sources (start count, usage time) with values that seldom repeat.
std::string realisticReport(QRandomGenerator &random)
{
    static const char *versions[] = {"1.8.2", "1.9", "1.9.1", "1.10", "1.10.1", "2.0", "2.0.1", "2.1"};
    static const char *systems[][2] = {{"debian", "12"},  {"ubuntu", "24.04"}, {"windows", "11"},
                                       {"windows", "10"}, {"macos", "14"},     {"fedora", "40"}};
    static const char *qts[] = {"6.4.2", "6.5.3", "6.7.2", "6.8.0"};
    static const char *locales[] = {"de_DE", "en_US", "en_GB", "fr_FR", "ja_JP", "pt_BR"};
    // Taking the list by reference keeps its array type, which std::size needs. bounded() excludes
    // its upper limit, so the index stays in range.
    const auto pick = [&](auto &list) -> const auto &
    {
        return list[random.bounded(int(std::size(list)))];
    };
    const auto value = [](const QJsonValue &v) { return QJsonObject{{QStringLiteral("value"), v}}; };
    QJsonArray screens{
        QJsonObject{{QStringLiteral("dpi"), 96}, {QStringLiteral("height"), 1080}, {QStringLiteral("width"), 1920}}};
    if (random.bounded(3) == 0)
        screens.append(QJsonObject{
            {QStringLiteral("dpi"), 192}, {QStringLiteral("height"), 2160}, {QStringLiteral("width"), 3840}});
    // Picked as a pair, so a version always belongs to its system.
    const auto &system = pick(systems);
    // Braced lists are evaluated from left to right, so the random draws happen in the order
    // written here. Adding or moving a draw changes every report after it. The cpu count is 2
    // shifted by 0 to 4, which gives 2, 4, 8, 16 or 32.
    const QJsonObject report{
        {QStringLiteral("applicationVersion"), value(QLatin1String(pick(versions)))},
        {QStringLiteral("compiler"), QJsonObject{{QStringLiteral("type"), QStringLiteral("GCC")},
                                                 {QStringLiteral("version"), QStringLiteral("12.2")}}},
        {QStringLiteral("cpu"), QJsonObject{{QStringLiteral("architecture"), QStringLiteral("x86_64")},
                                            {QStringLiteral("count"), 2 << random.bounded(5)}}},
        {QStringLiteral("locale"), value(QLatin1String(pick(locales)))},
        {QStringLiteral("opengl"), QJsonObject{{QStringLiteral("type"), QStringLiteral("GL")},
                                               {QStringLiteral("version"), QStringLiteral("4.6")}}},
        {QStringLiteral("platform"), QJsonObject{{QStringLiteral("os"), QLatin1String(system[0])},
                                                 {QStringLiteral("version"), QLatin1String(system[1])}}},
        {QStringLiteral("qtVersion"), value(QLatin1String(pick(qts)))},
        {QStringLiteral("screens"), screens},
        {QStringLiteral("startCount"), value(int(random.bounded(500)))},
        {QStringLiteral("style"), value(QStringLiteral("Fusion"))},
        {QStringLiteral("usageTime"), value(int(random.bounded(1000000)))},
        {QStringLiteral("features"), QJsonArray{QStringLiteral("export"), QStringLiteral("print")}},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Compact).toStdString();
}

void atScale(const QString &engine, const std::string &url, qint64 largest)
{
    const QByteArray product = "org.example.app";
    const std::int64_t start =
        QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate).toMSecsSinceEpoch();
    // A fixed seed in a generator local to this call gives both engines the same sequence of
    // reports, and each run as well.
    QRandomGenerator random(7);
    auto store = Store::open(url);
    // The server below is started without --accept-any-product, so the product is entered here.
    store->addProduct(product.toStdString());
    // Carried over from one size to the next: the database grows from 10,000 to 100,000 by adding
    // 90,000 reports and is never refilled.
    qint64 stored = 0;
    for (qint64 size = 10000; size <= largest; size *= 10) {
        QElapsedTimer filling;
        filling.start();
        const qint64 added = size - stored;
        std::vector<Report> batch;
        while (stored < size) {
            // The step shrinks as the size grows: 777,600 ms at 10,000 reports, 77,760 ms at
            // 100,000. Later rounds begin at their own offset, so reports 10,000 to 99,999 cover
            // day 9 to day 90 on top of the earlier ones.
            batch.push_back({product.toStdString(), start + stored * (90 * dayMSecs / size), realisticReport(random)});
            ++stored;
            // The second condition writes out a last batch that is not full.
            if (batch.size() == 1000 || stored == size) {
                store->insertReports(batch, false);
                batch.clear();
            }
        }
        const double fillSeconds = double(filling.nsecsElapsed()) / 1e9;

        QElapsedTimer scanning;
        scanning.start();
        qint64 scanned = 0;
        // The callback only counts, so the figure is the cost of reading the reports without
        // parsing any.
        store->forEachReport(product.toStdString(), [&](std::int64_t, std::string_view) { ++scanned; });
        const double scanMs = double(scanning.nsecsElapsed()) / 1e6;

        // A new process for each size, so its peak memory does not carry over from the previous
        // one.
        ServerProcess server(
            {QStringLiteral("--database"), QString::fromStdString(url), QStringLiteral("--token-file"), tokenFile()});
        if (!server.started())
            qFatal("the server did not start: %s", qPrintable(server.log()));
        const Memory before = memoryOf(server.processId());
        // Left out of the medians. It checks that the server sees every stored report before
        // anything is timed.
        const HttpAnswer first = statsRequest(server.port(), product, "applicationVersion");
        if (reportsIn(first) != size)
            qFatal("the statistics count %lld reports, not %lld", reportsIn(first), size);
        const double statsMs = medianStatsMs(server.port(), product, "applicationVersion", 21);
        // applicationVersion has eight possible values while usageTime seldom repeats one, so the
        // two columns show few and many distinct values.
        const double usageMs = medianStatsMs(server.port(), product, "usageTime", 21);
        const Memory after = memoryOf(server.processId());
        // Stopped before the export starts, so the two do not compete for the database or the
        // processor.
        server.terminate();

        const ChildRun exported = runMeasured({serverProgram(), QStringLiteral("export"), QString::fromLatin1(product),
                                               QStringLiteral("--database"), QString::fromStdString(url)});
        if (exported.exitCode != 0)
            qFatal("export failed");
        // scan/stats is the baseline divided by the statistics time: 500 ms against 5 ms prints
        // 100x. The fill rate uses added, the reports of this round, because fillSeconds covers
        // only those.
        std::printf("%-10s | %9lld | %8.2f | %8.2f | %9.1f | %8.0fx | %7.1f -> %7.1f | %8.2f | %7.1f | %8.0f\n",
                    qPrintable(engine), qlonglong(size), statsMs, usageMs, scanMs, scanMs / statsMs,
                    before.peakKiB / 1024.0, after.peakKiB / 1024.0, exported.seconds, exported.peakKiB / 1024.0,
                    added / fillSeconds);
        // Shows each row as soon as it is measured, and keeps it if a later size ends in qFatal,
        // which does not flush stdout.
        std::fflush(stdout);
        (void)scanned;
    }
}

} // namespace

int main(int argc, char **argv)
{
    MireloTest::TestEnvironment environment;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto option = [&](const char *name) {
        // indexOf answers -1 for an absent option, and index 0 is the program itself. An option
        // given last, without a value, counts as not given.
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const QString program = option("--server").isEmpty() ? serverProgram() : option("--server");
    // Sizes go up tenfold from 10,000, so 50000 measures only the first one and anything below
    // 10,000 none.
    const qint64 largest = option("--largest").isEmpty() ? 1000000 : option("--largest").toLongLong();
    const bool hostileOnly = arguments.contains(QLatin1String("--hostile-only"));
    const bool sqliteOnly = arguments.contains(QLatin1String("--sqlite-only"));

    PostgresCluster postgres;
    if (!postgres.isRunning())
        std::printf("PostgreSQL cases skipped: %s\n", qPrintable(postgres.whyNot()));
    const bool withPostgres = postgres.isRunning() && !sqliteOnly;

    // Each case gets a database of its own, so the hostile member names do not weigh on the scale
    // figures.
    hostileReports(QStringLiteral("sqlite"), freshSqliteUrl(), program);
    if (withPostgres)
        hostileReports(QStringLiteral("postgresql"), postgres.freshDatabase(), program);
    if (hostileOnly)
        return 0;

    std::printf("\nengine     |   reports | stats ms | usage ms | scan ms   | scan/stats | server peak MiB   | export "
                "s | exp MiB | fill/s\n");
    atScale(QStringLiteral("sqlite"), freshSqliteUrl(), largest);
    if (withPostgres)
        atScale(QStringLiteral("postgresql"), postgres.freshDatabase(), largest);
    return 0;
}
