// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include "cli/commands.h"
#include "cli/configuration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <unistd.h>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Checks how the server finds its settings, ranks their sources, refuses bad ones and reloads
// them. Some tests call Configuration::locate() or displayedUrl() directly; the others run the
// server program as a child and judge it by exit code, messages and HTTP answers. init() gives
// every test and data row a database with one known product. A typical test writes its
// configuration through writeFile(), starts a command or a ServerProcess on it, then opens the
// store again to see what was really kept. File names are fixed, so a test has to write the files
// it relies on.
const QByteArray product = "org.example.app";

// Only joins the path and touches nothing on disk, so it also serves for names that must not
// exist, such as "missing.conf".
QString dataPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + name;
}

//! Writes \a text to the file \a name under the test's data location and answers its path.
QString writeFile(const QString &name, const QByteArray &text)
{
    const QString path = dataPath(name);
    QFile file(path);
    // Truncate lets a test write the same name again with other text, as reloadOnHangUp() does. A
    // failed open or a short write ends the whole test program, since results based on a
    // half-written file would mislead.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    // The QFile goes out of scope here, which flushes and closes it, so a child process started
    // afterwards reads the whole text.
    return path;
}

// Ends in CR LF because the result is a complete HTTP header line, handed to request() as it is.
QByteArray bearer(const QByteArray &token)
{
    return "Authorization: Bearer " + token + "\r\n";
}

//! The value of "Key=" in the [Service] section of the systemd unit at \a path.
QString unitLine(const QString &path, const QString &key)
{
    QFile unit(path);
    // A unit that cannot be opened gives the same empty string as a missing key; the comparison in
    // the caller then fails.
    if (!unit.open(QIODevice::ReadOnly))
        return {};
    // Section headers are not looked at: the first line that begins with the key wins, so this
    // suits keys that occur in one section only.
    for (const QByteArray &line : unit.readAll().split('\n')) {
        // The equals sign belongs to the match, so that ExecStart does not pick up a line such as
        // "ExecStartPre=...".
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

//! \a text with the value of each "name = value" line named in \a values replaced.
QByteArray withSettings(QByteArray text, const QMap<QByteArray, QByteArray> &values)
{
    // Each round works on the result of the one before. A name that has no line in the text
    // changes nothing and gives no error, so callers check first that the lines are there.
    for (auto it = values.begin(); it != values.end(); ++it) {
        // With the multiline option ^ and $ match at every line, and the dot stops at the line's
        // end, so exactly one setting is replaced and a commented-out "# database = ..." stays.
        // The name goes into the pattern unescaped, which is fine for letters and hyphens.
        const QRegularExpression line(QStringLiteral("^%1 = .*$").arg(QString::fromUtf8(it.key())),
                                      QRegularExpression::MultilineOption);
        // In the replacement text a backslash followed by a digit would be read as a back
        // reference, so values must not contain one.
        const QString replaced =
            QString::fromUtf8(text).replace(line, QString::fromUtf8(it.key() + " = " + it.value()));
        text = replaced.toUtf8();
    }
    return text;
}

} // namespace

// The service and the commands run by hand read one configuration file, which options and
// MIRELO_ variables override; a reload takes over what can change while the server runs.
class tst_ServerConfig : public QObject
{
    Q_OBJECT

private:
    // The same URL in two string types: this one for Store, "database" for command lines and
    // configuration text. init() sets both together.
    std::string url;
    QString database;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // products or reports left by another.
    void init()
    {
        url = freshSqliteUrl();
        database = QString::fromStdString(url);
        Store::open(url)->addProduct(product.toStdString());
    }

    // The rows go down the ranking. The first has all three sources present and each later one
    // takes the winner away, so every row shows that the next source steps in.
    void locate_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("fromEnvironment");
        QTest::addColumn<bool>("fallbackExists");
        QTest::addColumn<QString>("expected");
        QTest::addRow("--config") << true << true << true << QStringLiteral("given");
        QTest::addRow("MIRELO_CONFIG") << false << true << true << QStringLiteral("environment");
        QTest::addRow("the default where it exists") << false << false << true << QStringLiteral("fallback");
        QTest::addRow("none where it does not") << false << false << false << QString();
    }
    void locate()
    {
        QFETCH(bool, given);
        QFETCH(bool, fromEnvironment);
        QFETCH(bool, fallbackExists);
        QFETCH(QString, expected);
        // In the last row the path is one that is never written, so locate() has to notice that
        // the default is not there.
        const QString fallback =
            fallbackExists ? writeFile(QStringLiteral("fallback"), {}) : dataPath(QStringLiteral("absent"));
        // "given" and "environment" are bare names that this test does not create: a file that was
        // asked for by name is answered without regard to whether it exists. An empty variable
        // counts as not set, or the third row would not reach the fallback.
        const std::string found = Configuration::locate(given ? std::optional<std::string>("given") : std::nullopt,
                                                        fromEnvironment ? "environment" : "", fallback.toStdString());
        // The real fallback path is known only at run time, so the row holds the word "fallback"
        // and it is exchanged here.
        QCOMPARE(QString::fromStdString(found), expected == QLatin1String("fallback") ? fallback : expected);
    }

    // A file that the user may not even see must not be taken for a missing one: the
    // command would then use a database of its own without a word.
    void locateInADirectoryNotEntered()
    {
        // Permission bits do not stop root, so the file would be found and read and the refusal
        // below would not come.
        if (::geteuid() == 0)
            QSKIP("root enters every directory");
        const QString directory = dataPath(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(directory));
        const QString file = directory + QLatin1String("/mirelo-server.conf");
        writeFile(QStringLiteral("closed/mirelo-server.conf"), "listen = 127.0.0.1:8080\n");
        // Without the execute bit a lookup inside the directory fails with "permission denied"
        // instead of "no such file". The file has to be written before this, as afterwards the
        // test cannot reach it either.
        QVERIFY(QFile::setPermissions(directory, QFile::WriteOwner));
        // The file is passed as the default, the one source that may be absent. Its path must
        // still come back, so that the later attempt to read it fails aloud.
        QCOMPARE(QString::fromStdString(Configuration::locate(std::nullopt, nullptr, file.toStdString())), file);
        const CommandResult result =
            runServerCommand({QStringLiteral("product"), QStringLiteral("list"), QStringLiteral("--config"), file});
        // Restored before the checks on the result, because a failed QCOMPARE leaves the function
        // at once and the directory would stay closed.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("cannot read the configuration file " + file.toUtf8() + ": Permission denied"),
                 result.err.constData());
    }

    // The database comes from the option, else its variable, else the file, and the
    // command says which it was.
    void precedence_data()
    {
        QTest::addColumn<QString>("file"); // "--config", "MIRELO_CONFIG" or none
        QTest::addColumn<bool>("variable");
        QTest::addColumn<bool>("option");
        // A key into the map of URLs in precedence(). In "origin", %1 stands for the path of the
        // configuration file.
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("origin");
        QTest::addRow("file") << "--config" << false << false << "file"
                              << "database in %1, line 2";
        QTest::addRow("file named by MIRELO_CONFIG") << "MIRELO_CONFIG" << false << false << "file"
                                                     << "database in %1, line 2";
        QTest::addRow("variable over file") << "--config" << true << false << "variable"
                                            << "MIRELO_DATABASE";
        QTest::addRow("option over variable and file") << "--config" << true << true << "option"
                                                       << "--database";
        QTest::addRow("variable alone") << QString() << true << false << "variable"
                                        << "MIRELO_DATABASE";
    }
    void precedence()
    {
        QFETCH(QString, file);
        QFETCH(bool, variable);
        QFETCH(bool, option);
        QFETCH(QString, used);
        QFETCH(QString, origin);
        // One database for each source, so the one in use can be told apart. The check at the end
        // counts on none of these files existing until a command opens it.
        const QMap<QString, std::string> urls{{QStringLiteral("file"), freshSqliteUrl()},
                                              {QStringLiteral("variable"), freshSqliteUrl()},
                                              {QStringLiteral("option"), freshSqliteUrl()}};
        const QString configuration = writeFile(QStringLiteral("precedence.conf"),
                                                "# the service's\ndatabase = " + QByteArray::fromStdString(urls["file"])
                                                    + "\nlisten = 127.0.0.1:8080\n");
        QStringList arguments{QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.new")};
        // A copy: what is inserted below reaches the child process only, not this test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (file == QLatin1String("--config"))
            arguments << QStringLiteral("--config") << configuration;
        else if (file == QLatin1String("MIRELO_CONFIG"))
            environment.insert(QStringLiteral("MIRELO_CONFIG"), configuration);
        if (variable)
            environment.insert(QStringLiteral("MIRELO_DATABASE"), QString::fromStdString(urls["variable"]));
        if (option)
            arguments << QStringLiteral("--database") << QString::fromStdString(urls["option"]);

        const CommandResult result = runServerCommand(arguments, environment);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // The whole error output is compared, so any further message fails the test. Both places
        // are filled in one call, so a "%" sequence within the URL is not filled again. Origins
        // without %1 pass through arg() unchanged.
        QCOMPARE(QString::fromUtf8(result.err),
                 QStringLiteral("mirelo-server: the database is %1 (%2)\n")
                     .arg(QString::fromStdString(urls[used]), origin.arg(configuration)));
        for (auto it = urls.begin(); it != urls.end(); ++it) {
            const QString path = QString::fromStdString(it.value().substr(std::string("sqlite://").size()));
            // Adding a product creates the database file, so exactly the chosen one may exist; a
            // second file would mean that another source was opened as well.
            QCOMPARE(QFile::exists(path), it.key() == used);
        }
    }

    // Nothing is changed, and the message names the file and the line, or the variable.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("command");
        // Either empty or NAME=VALUE, which refused() takes apart. In "message", %1 stands for the
        // path of the configuration file.
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("message");
        // The rows with this command show that a malformed line, an unknown name, an empty value
        // or a repeated name is refused even where the setting, such as listen or threads, is of
        // no use to the command.
        const QString add = QStringLiteral("product add org.example.new");
        // Port 0 lets the system pick a free port, so a row could not fail merely because a port
        // is taken.
        const QString serve = QStringLiteral("serve --listen 127.0.0.1:0");
        QTest::addRow("no equals sign") << QByteArray("\n# fine\nlisten 127.0.0.1:8080\n") << add << QString()
                                        << "%1, line 3: expected NAME = VALUE";
        QTest::addRow("unknown setting") << QByteArray("colour = red\n") << add << QString()
                                         << "%1, line 1: unknown setting \"colour\"";
        QTest::addRow("an option of another command")
            << QByteArray("format = csv\n") << add << QString() << "%1, line 1: unknown setting \"format\"";
        QTest::addRow("no value") << QByteArray("listen =\n") << add << QString() << "%1, line 1: listen needs a value";
        QTest::addRow("set twice") << QByteArray("threads = 2\nthreads = 3\n") << add << QString()
                                   << "%1, line 2: threads is set already, as threads in %1, line 1";
        QTest::addRow("value of serve") << QByteArray("threads = 0\n") << serve << QString()
                                        << "threads in %1, line 1 needs a whole number of at least 1";
        QTest::addRow("switch of serve") << QByteArray("accept-any-product = yes\n") << serve << QString()
                                         << "accept-any-product in %1, line 1 is true or false";
        // The file is empty here, so the bad value can come only from the variable, and the
        // message names that instead of a line.
        QTest::addRow("variable of serve")
            << QByteArray() << serve << QStringLiteral("MIRELO_LOG_LEVEL=loud") << "MIRELO_LOG_LEVEL is one of error";
        QTest::addRow("retention of serve") << QByteArray("retention-days = -1\n") << serve << QString()
                                            << "retention-days in %1, line 1 needs a whole number of at least 0";
    }
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, command);
        QFETCH(QString, variable);
        QFETCH(QString, message);
        const QString configuration = writeFile(QStringLiteral("refused.conf"), file);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Splits at the first equals sign: "MIRELO_LOG_LEVEL=loud" gives the name and "loud". The
        // second section runs to the end, so a value may itself contain an equals sign.
        if (!variable.isEmpty())
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        // The database is named by option, so nothing is needed from the file, and still its
        // errors must stop the command. It also makes sure that the store checked below is the one
        // the command would have changed.
        const CommandResult result = runServerCommand(
            command.split(QLatin1Char(' '))
                + QStringList{QStringLiteral("--config"), configuration, QStringLiteral("--database"), database},
            environment);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(QString::fromUtf8(result.err).contains(message.arg(configuration)), result.err.constData());
        QCOMPARE(Store::open(url)->products(), std::vector<std::string>{product.toStdString()});
    }

    // Unlike the default file, which may be absent, a file named by --config has to exist, even
    // when --database already gives all that the command needs.
    void missingFileRefused()
    {
        const QString missing = dataPath(QStringLiteral("missing.conf"));
        const CommandResult result =
            runServerCommand({QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.new"),
                              QStringLiteral("--config"), missing, QStringLiteral("--database"), database});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("cannot read the configuration file " + missing.toUtf8()
                                     + ": No such file or directory"),
                 result.err.constData());
        QCOMPARE(Store::open(url)->products(), std::vector<std::string>{product.toStdString()});
    }

    // The help answers whatever the configuration holds.
    void helpReadsNoConfiguration()
    {
        // The same unknown setting makes a command fail with exit code 2 in refused(), so exit
        // code 0 here shows that the file did not matter.
        const QString configuration = writeFile(QStringLiteral("broken.conf"), "colour = red\n");
        const CommandResult result = runServerCommand(
            {QStringLiteral("serve"), QStringLiteral("--help"), QStringLiteral("--config"), configuration});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.startsWith("Usage: mirelo-server serve"));
    }

    // serve and a command run by hand given the same file use the same database, and
    // serve takes every other setting from it too.
    void serveAndCommandsShareTheFile()
    {
        // The line break at the end is not part of the token: the request below sends
        // "from-the-file" without it and is accepted.
        const QString token = writeFile(QStringLiteral("token"), "from-the-file\n");
        const QString configuration =
            writeFile(QStringLiteral("shared.conf"), "database = " + database.toUtf8() + "\ntoken-file = "
                                                         + token.toUtf8() + "\naccept-any-product = true\n");
        const QStringList onFile{QStringLiteral("--config"), configuration};
        const CommandResult added = runServerCommand(
            QStringList{QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.late")} + onFile);
        QVERIFY2(added.exitCode == 0, added.err.constData());

        ServerProcess server(onFile);
        QVERIFY2(server.started(), qPrintable(server.log()));
        QVERIFY2(server.log().contains(QLatin1String("storing reports in SQLite at ") + database
                                       + QLatin1String(" (database in ") + configuration + QLatin1String(", line 1)")),
                 qPrintable(server.log()));
        QCOMPARE(request(server.port(), "POST", "/receiver/submit/org.example.late", "{}").status, 200);
        // accept-any-product from the file, which the option overrides.
        QCOMPARE(request(server.port(), "POST", "/receiver/submit/org.example.unknown", "{}").status, 200);
        const HttpAnswer products = request(server.port(), "GET", "/api/products", {}, bearer("from-the-file"));
        QCOMPARE(products.status, 200);
        QVERIFY(products.body.contains("org.example.late"));
        QCOMPARE(server.terminate(), 0);
        // Counted after the server has ended, through a store of the test's own, which shows that
        // the report reached the database the command had written to.
        QCOMPARE(Store::open(url)->reportCount("org.example.late"), 1);

        // The same file still says true, so the 404 for an unknown product can come only from the
        // option.
        ServerProcess strict(onFile + QStringList{QStringLiteral("--accept-any-product=false")});
        QVERIFY2(strict.started(), qPrintable(strict.log()));
        QCOMPARE(request(strict.port(), "POST", "/receiver/submit/org.example.other", "{}").status, 404);
    }

    /* On SIGHUP the server reads its file and its token file again: a new token, the log
     * level and the retention take effect, a change that needs a restart is named, and a
     * file it cannot take leaves everything as it was.
     */
    void reloadOnHangUp()
    {
        // Milliseconds in a day, 86,400,000. The 64-bit type matters below: 60 days are
        // 5,184,000,000, more than a 32-bit integer holds.
        const std::int64_t day = 24 * 60 * 60 * 1000;
        // Sixty days old, so the report falls outside the 30 days of retention that the reload
        // brings in.
        Store::open(url)->insertReports({{product.toStdString(), QDateTime::currentMSecsSinceEpoch() - 60 * day, "{}"}},
                                        false);
        const QString token = writeFile(QStringLiteral("token"), "one\n");
        const QByteArray settings = "database = " + database.toUtf8() + "\ntoken-file = " + token.toUtf8() + "\n";
        const QString configuration = writeFile(QStringLiteral("reload.conf"), settings + "threads = 2\n");
        ServerProcess server({QStringLiteral("--config"), configuration});
        QVERIFY2(server.started(), qPrintable(server.log()));
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, bearer("one")).status, 200);

        // Both files are rewritten before the signal, so that a single reload has to pick up the
        // token and the settings together.
        writeFile(QStringLiteral("token"), "two\n");
        writeFile(QStringLiteral("reload.conf"), settings + "threads = 3\nlog-level = info\nretention-days = 30\n");
        server.hangUp();
        // The signal is handled in the other process at a time of its own, so the test waits for
        // the start of the message before it compares the full text.
        QTRY_VERIFY2(server.log().contains(QLatin1String("reloaded the configuration")), qPrintable(server.log()));
        // The order of the parts is fixed: token, retention, log level, then what needs a restart.
        // Threads went from 2 to 3 and is only named, not applied.
        QVERIFY2(server.log().contains(QLatin1String("reloaded the configuration from ") + configuration
                                       + QLatin1String("; the token changed; retention-days is now 30; log-level is "
                                                       "now info; restart the server to apply the change of threads")),
                 qPrintable(server.log()));
        // The old token must stop working at once; accepting both would leave a replaced token in
        // use.
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, bearer("one")).status, 401);
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, bearer("two")).status, 200);
        // Old reports need not be gone by the time the reload is logged, so the count is polled
        // until it falls from 1 to 0.
        QTRY_COMPARE(Store::open(url)->reportCount(product.toStdString()), 0);
        // Evidence that the new log level is in force and not just announced: the request made
        // above with the new token has to appear in the log.
        QTRY_VERIFY(server.log().contains(QLatin1String("request method=GET route=/api/products status=200")));

        writeFile(QStringLiteral("reload.conf"), settings + "threads = many\n");
        server.hangUp();
        QTRY_VERIFY2(server.log().contains(QLatin1String("cannot reload the configuration, the settings in use stay: "
                                                         "threads in ")
                                           + configuration + QLatin1String(", line 3 needs a whole number")),
                     qPrintable(server.log()));
        // The server survives the failed reload and still takes the token from the last good one.
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, bearer("two")).status, 200);
        QCOMPARE(server.terminate(), 0);
    }

    /* The systemd unit of the build runs serve with the configuration file that the build
     * makes for the package, the file the commands read by default; systemd's reload
     * reaches the server. Run here from the build tree, the file's paths moved to the
     * test's own.
     */
    void serviceAndCommandsReadTheShippedFile()
    {
        // The first word is the program, which is skipped below because the test runs the one from
        // the build tree.
        const QStringList execStart =
            unitLine(QStringLiteral(MIRELO_SERVER_UNIT), QStringLiteral("ExecStart")).split(QLatin1Char(' '));
        // Ties the unit to the commands' built-in default: if one path changed without the other,
        // the service and a command run by hand would use different files. The name is passed with
        // its size, so it needs no terminating zero.
        QCOMPARE(execStart.mid(1), (QStringList{QStringLiteral("serve"), QStringLiteral("--config"),
                                                QString::fromLatin1(Configuration::defaultFile.data(),
                                                                    qsizetype(Configuration::defaultFile.size()))}));
        QFile shipped(QStringLiteral(MIRELO_SERVER_CONFIGURATION));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QByteArray text = shipped.readAll();
        // The line breaks on both sides demand a whole, active line. It also guards
        // withSettings(), which would leave a line it cannot find as it is, and the server would
        // then go for the system's own paths.
        QVERIFY(text.contains("\ndatabase = sqlite:///var/lib/mirelo-server/reports.db\n"));
        QVERIFY(text.contains("\ntoken-file = /etc/mirelo-server/token\n"));
        const QString token = writeFile(QStringLiteral("token"), "shipped\n");
        const QString configuration =
            writeFile(QStringLiteral("mirelo-server.conf"),
                      withSettings(text, {{"database", database.toUtf8()}, {"token-file", token.toUtf8()}}));
        // Drops the program and "serve", since ServerProcess is given options only, and puts the
        // test's file in place of the last word, the packaged path.
        QStringList service = execStart.mid(2);
        service.last() = configuration;

        const CommandResult added =
            runServerCommand({QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.packaged"),
                              QStringLiteral("--config"), configuration});
        QVERIFY2(added.exitCode == 0, added.err.constData());
        ServerProcess server(service);
        QVERIFY2(server.started(), qPrintable(server.log()));
        QCOMPARE(request(server.port(), "POST", "/receiver/submit/org.example.packaged", "{}").status, 200);
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, bearer("shipped")).status, 200);

        // systemd fills in $MAINPID itself; here the test does it, so that the unit's real reload
        // command is run against this server.
        QString reload = unitLine(QStringLiteral(MIRELO_SERVER_UNIT), QStringLiteral("ExecReload"));
        reload.replace(QLatin1String("$MAINPID"), QString::number(server.processId()));
        // Split at spaces and run without a shell, so the command in the unit must do without
        // quoting.
        const QStringList words = reload.split(QLatin1Char(' '));
        QCOMPARE(runProgram(words.first(), words.mid(1)).exitCode, 0);
        // The exit code above only says that the reload command ran; the log shows that the server
        // acted on it.
        QTRY_VERIFY2(server.log().contains(QLatin1String("reloaded the configuration from ") + configuration),
                     qPrintable(server.log()));
        QCOMPARE(server.terminate(), 0);
        QCOMPARE(Store::open(url)->reportCount("org.example.packaged"), 1);
    }

    // Where the commands name the database, a password in its URL is not shown.
    void displayedUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        // addRow() takes a printf format, so the name goes in through "%s" and a percent sign in
        // it would do no harm.
        const auto row = [](const char *name, const char *url, const char *shown) {
            QTest::addRow("%s", name) << QString::fromLatin1(url) << QString::fromLatin1(shown);
        };
        // URLs without a password, here and in the next row, must come back unchanged.
        row("sqlite", "sqlite:///var/lib/mirelo-server/reports.db", "sqlite:///var/lib/mirelo-server/reports.db");
        row("postgresql without password", "postgresql://mirelo@db:5432/mirelo", "postgresql://mirelo@db:5432/mirelo");
        row("password in the user part", "postgresql://mirelo:s3cret@db:5432/mirelo",
            "postgresql://mirelo:***@db:5432/mirelo");
        // The password reaches to the last at sign: in "mirelo:s3@cret@db" it is "s3@cret" and the
        // host is "db". Stopping at the first one would show "cret".
        row("password with an at sign", "postgresql://mirelo:s3@cret@db/mirelo", "postgresql://mirelo:***@db/mirelo");
        // Only the value of password is hidden; the parameters before and after it stay readable.
        row("password in the query", "postgresql://db/mirelo?user=m&password=s3cret&sslmode=require",
            "postgresql://db/mirelo?user=m&password=***&sslmode=require");
        // sslpassword is a parameter of its own and is hidden too, and the shorter scheme
        // "postgres" is handled like "postgresql".
        row("ssl key's password", "postgres://db/mirelo?sslpassword=s3cret", "postgres://db/mirelo?sslpassword=***");
    }
    void displayedUrl()
    {
        // This local variable hides the member of the same name, so the database that init() made
        // plays no part here.
        QFETCH(QString, url);
        QFETCH(QString, shown);
        // The full name is needed because within the class the bare name means this test function.
        QCOMPARE(QString::fromStdString(mirelo::server::displayedUrl(url.toStdString())), shown);
    }
};

// A class with Q_OBJECT in a source file needs its generated meta-object code included after the
// class definition, hence the include that ends the file.
MIRELO_TEST_MAIN(tst_ServerConfig)
#include "tst_serverconfig.moc"
