// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace MireloTest;
using namespace mirelo::server;

namespace {

// Runs the mirelo-server program with chosen arguments, environment and standard input, and checks
// its exit code, its two output streams and what it leaves in the database or on disk. init()
// gives each test, and each row of a table, a database of its own holding one product. run() adds
// that database to the arguments; tests about the default or the environment's database call
// runServerCommand() themselves. Before and after a command, the tests open the same database
// through Store to put data in and to look at the result.
const QString surveyUuid = QStringLiteral("6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e");

// The times passed in this file end in Z, so they are read as UTC and the expected output does not
// depend on the machine's time zone.
std::int64_t at(const char *isoTime)
{
    return QDateTime::fromString(QLatin1String(isoTime), Qt::ISODate).toMSecsSinceEpoch();
}

//! The survey surveyUuid of org.example.app, to https://s.example/, for every installation.
Survey aSurvey()
{
    // What is not set here keeps its default: survey list shows the result as active, with an
    // empty target.
    Survey survey;
    survey.uuid = surveyUuid.toStdString();
    survey.product = "org.example.app";
    survey.url = "https://s.example/";
    return survey;
}

} // namespace

// The directory under GenericDataLocation is not renewed between tests, and
// defaultDatabaseUnderDataLocation() leaves a database there. Tests that need the default database
// to be absent therefore remove it first.
class tst_ServerCli : public QObject
{
    Q_OBJECT

private:
    std::string url;
    // The same database as the --database option and its value, ready to append to a command.
    QStringList onDatabase;

    // The option goes last, so that the words of the command keep their place at the front.
    CommandResult run(const QStringList &arguments) { return runServerCommand(arguments + onDatabase); }

    // The rows for two tests that run the reading commands on different databases, so the
    // arguments name none and each test appends its own. The expected output fits the survey and
    // the report that readCommandsOnReadOnlyCopy() stores; readCommandsCreateNothing() uses the
    // arguments alone.
    static void readCommandRows()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::addRow("product list") << QStringList{QStringLiteral("product"), QStringLiteral("list")}
                                      << QByteArray("org.example.app\n");
        // The fields are uuid, state, address and target, with tabs between them. The target is
        // empty, so the line ends in a tab.
        QTest::addRow("survey list") << QStringList{QStringLiteral("survey"), QStringLiteral("list"),
                                                    QStringLiteral("org.example.app")}
                                     << surveyUuid.toUtf8() + "\tactive\thttps://s.example/\t\n";
        // The time has milliseconds even where they are zero, and the report is embedded as JSON,
        // not as a quoted string.
        QTest::addRow("export") << QStringList{QStringLiteral("export"), QStringLiteral("org.example.app")}
                                << QByteArray("{\"receivedAt\":\"2026-03-01T10:00:00.000Z\",\"report\":{\"a\":1}}\n");
    }

private Q_SLOTS:
    // Qt Test calls this before every row as well as every test, so what one row writes cannot
    // change the outcome of the next.
    void init()
    {
        url = freshSqliteUrl();
        onDatabase = QStringList{QStringLiteral("--database"), QString::fromStdString(url)};
        // Many tests below rely on this product being there, and refused() on it being the only
        // one.
        Store::open(url)->addProduct("org.example.app");
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");
        QTest::addRow("program") << QStringList{QStringLiteral("--help")}
                                 << QStringLiteral("Usage: mirelo-server COMMAND");
        // product and survey take a further word, an action; asked for help without one, they must
        // still answer with a usage and not complain that the action is missing.
        for (const char *command : {"serve", "product", "survey", "export", "purge"}) {
            const QString name = QLatin1String(command);
            QTest::addRow("%s", command) << QStringList{name, QStringLiteral("--help")}
                                         << QStringLiteral("Usage: mirelo-server ") + name;
        }
        QTest::addRow("product add") << QStringList{QStringLiteral("product"), QStringLiteral("add"),
                                                    QStringLiteral("--help")}
                                     << QStringLiteral("Usage: mirelo-server product add");
        // An action's help starts with its own usage, not with the first action's.
        for (const char *action : {"product list", "product remove", "survey list", "survey deactivate"}) {
            // "product list" becomes the two arguments product and list, followed by --help.
            const QStringList words = QString::fromLatin1(action).split(QLatin1Char(' '));
            QTest::addRow("%s", action) << words + QStringList{QStringLiteral("--help")}
                                        << QStringLiteral("Usage: mirelo-server ") + QLatin1String(action);
        }
        // help works as a command too, and takes the name of the command it is to explain.
        QTest::addRow("help serve") << QStringList{QStringLiteral("help"), QStringLiteral("serve")}
                                    << QStringLiteral("Usage: mirelo-server serve");
        // Here the option stands before the command and must still lead to that command's help,
        // not to the program's.
        QTest::addRow("--help export") << QStringList{QStringLiteral("--help"), QStringLiteral("export")}
                                       << QStringLiteral("Usage: mirelo-server export");
        QTest::addRow("help survey add") << QStringList{QStringLiteral("help"), QStringLiteral("survey"),
                                                        QStringLiteral("add")}
                                         << QStringLiteral("Usage: mirelo-server survey add");
        // "--listen 8080" alone is an error, as a row of refused_data() shows. With --help beside
        // it, the help is printed and the exit code is 0.
        QTest::addRow("help among other options") << QStringList{QStringLiteral("serve"), QStringLiteral("--listen"),
                                                                 QStringLiteral("8080"), QStringLiteral("--help")}
                                                  << QStringLiteral("Usage: mirelo-server serve");
    }
    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        // No --database is added: help has to work without one.
        const CommandResult result = runServerCommand(arguments);
        QCOMPARE(result.exitCode, 0);
        // Just the start is compared, so the rest of a help text can change without touching this
        // test.
        QVERIFY2(QString::fromUtf8(result.out).startsWith(usage), result.out.constData());
        QVERIFY(result.err.isEmpty());
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // The name goes through "%s" because addRow() takes a printf format, in which a percent
        // sign would have a meaning.
        const auto row = [](const char *name, const QStringList &arguments, const char *message) {
            QTest::addRow("%s", name) << arguments << QString::fromUtf8(message);
        };
        // refused() still appends --database and its value, so the program does get arguments
        // here, but an option where the command should be.
        row("no command", {}, "the command comes first");
        row("unknown command", {QStringLiteral("launch")}, "unknown command \"launch\"");
        row("help of an unknown command", {QStringLiteral("help"), QStringLiteral("launch")},
            "unknown command \"launch\"");
        row("unknown option", {QStringLiteral("product"), QStringLiteral("list"), QStringLiteral("--force")},
            "unknown option --force");
        row("product add without id", {QStringLiteral("product"), QStringLiteral("add")},
            "missing the product identifier");
        row("product id with a slash", {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("a/b")},
            "is not 1 to 255 characters");
        row("product id with a tab", {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("a\tb")},
            "is not 1 to 255 characters");
        row("product id with a space",
            {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.My App")},
            "is not 1 to 255 characters");
        row("product id with a leading space",
            {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral(" org.example.app")},
            "is not 1 to 255 characters");
        row("survey of a product id with a space",
            {QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example app"),
             QStringLiteral("--url"), QStringLiteral("https://s.example/")},
            "is not 1 to 255 characters");
        // 256 characters, one more than the longest identifier allowed.
        row("product id too long", {QStringLiteral("product"), QStringLiteral("add"), QString(256, QLatin1Char('a'))},
            "is not 1 to 255 characters");
        // init() has added this product already.
        row("product exists", {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.app")},
            "exists already");
        // --yes is given so that the missing product is the reason for the refusal, not the
        // missing confirmation.
        row("remove unknown product",
            {QStringLiteral("product"), QStringLiteral("remove"), QStringLiteral("org.x"), QStringLiteral("--yes")},
            "there is no product org.x");
        // Nobody at a terminal could be asked whether every report of the product may go.
        row("remove without --yes",
            {QStringLiteral("product"), QStringLiteral("remove"), QStringLiteral("org.example.app")},
            "confirm with --yes");
        row("product without action", {QStringLiteral("product")}, "missing add, remove or list");
        row("unknown action", {QStringLiteral("survey"), QStringLiteral("drop")}, "unknown action \"drop\"");
        // survey add takes --url; survey list must refuse it rather than ignore it.
        row("option of another action",
            {QStringLiteral("survey"), QStringLiteral("list"), QStringLiteral("org.example.app"),
             QStringLiteral("--url"), QStringLiteral("https://s.example/")},
            "unknown option --url");
        row("survey of unknown product",
            {QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.x"), QStringLiteral("--url"),
             QStringLiteral("https://s.example/")},
            "there is no product org.x");
        row("survey without url", {QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app")},
            "missing --url");
        for (const char *bad : {"ftp://s.example/", "javascript:alert(1)", "/relative", "https://", "not a url"})
            QTest::addRow("survey url %s", bad)
                << QStringList{QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app"),
                               QStringLiteral("--url"), QLatin1String(bad)}
                << QStringLiteral("is not an http or https address");
        // The comparison has no right-hand side. The expression is parsed when the survey is
        // added, so a broken one never reaches the database.
        row("survey target that does not parse",
            {QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app"),
             QStringLiteral("--url"), QStringLiteral("https://s.example/"), QStringLiteral("--target"),
             QStringLiteral("usageTime.value >")},
            "is not a valid target expression");
        // The brace is opened but not closed. With both braces the uuid is accepted, as surveys()
        // shows.
        row("survey uuid malformed",
            {QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app"),
             QStringLiteral("--url"), QStringLiteral("https://s.example/"), QStringLiteral("--uuid"),
             QStringLiteral("{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e")},
            "is not a uuid");
        // The uuid is well formed, but the fresh database holds no survey.
        row("deactivate unknown survey", {QStringLiteral("survey"), QStringLiteral("deactivate"), surveyUuid},
            "there is no survey");
        row("export unknown product", {QStringLiteral("export"), QStringLiteral("org.x")}, "there is no product org.x");
        row("export format",
            {QStringLiteral("export"), QStringLiteral("org.example.app"), QStringLiteral("--format"),
             QStringLiteral("xml")},
            "unknown format \"xml\"");
        row("purge without age", {QStringLiteral("purge")}, "missing --older-than");
        // The -1 must be read as the value of --older-than, not as an option of its own. The
        // smallest age taken is 0.
        row("purge negative age", {QStringLiteral("purge"), QStringLiteral("--older-than"), QStringLiteral("-1")},
            "at least 0");
        // A port alone is not enough; the address must be given with it.
        row("serve listen address", {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("8080")},
            "ADDRESS:PORT");
        row("serve token file missing",
            {QStringLiteral("serve"), QStringLiteral("--token-file"), QStringLiteral("/nonexistent")},
            "cannot read the token file");
        // The address is from a block reserved for documentation, which no interface should have.
        // Port 0 lets the system choose, so a port in use cannot be what fails.
        row("serve address of no interface",
            {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("192.0.2.1:0")},
            "cannot listen on http://192.0.2.1:0/");
        // Names are not looked up, not even localhost: the address must be written as numbers.
        row("serve address not IP",
            {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("localhost:0")},
            "no valid IP address");
        // Builds a serve command with one option and its value, for the rows that differ in
        // nothing else.
        const auto serve = [](const char *option, const char *value) {
            return QStringList{QStringLiteral("serve"), QLatin1String(option), QLatin1String(value)};
        };
        row("serve metrics address", serve("--metrics-listen", "9180"), "--metrics-listen needs ADDRESS:PORT");
        // The main address is one that can be bound, so the refusal can come just from the metrics
        // address.
        row("serve metrics address of no interface",
            serve("--metrics-listen", "192.0.2.1:0")
                + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")},
            "cannot listen on http://192.0.2.1:0/");
        row("serve pending bytes of no unit", serve("--max-pending-bytes", "256X"), "a number of bytes");
        row("serve pending bytes none", serve("--max-pending-bytes", "0"), "a number of bytes");
        // The digits alone, about 10^17, fit in 64 bits. Multiplied by G, at least 10^9, they make
        // about 10^26, far above the 64-bit limit of roughly 1.8 * 10^19, so the product has to be
        // checked and not just the number.
        row("serve pending bytes too many", serve("--max-pending-bytes", "99999999999999999G"), "a number of bytes");
        row("serve no connections", serve("--max-connections", "0"), "at least 1");
        row("serve header timeout", serve("--header-timeout", "0"), "at least 1");
        row("serve writer queue of no reports", serve("--writer-queue-reports", "0"), "at least 1");
        row("serve writer queue bytes of no unit", serve("--writer-queue-bytes", "64X"), "a number of bytes");
        row("serve commit timeout", serve("--commit-timeout", "0"), "at least 1");
        row("serve log level", serve("--log-level", "loud"), "--log-level is one of");
        row("serve log format", serve("--log-format", "xml"), "--log-format is one of");
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CommandResult result = run(arguments);
        // Different kinds of refusal may use different codes, so a positive one is enough here.
        QVERIFY(result.exitCode > 0);
        QVERIFY2(QString::fromUtf8(result.err).contains(message), result.err.constData());
        // Nothing may go to standard output, where a script reading the result would take it for
        // data.
        QVERIFY(result.out.isEmpty());
        // The database must be just as init() left it, with one product and no survey, so a
        // command may not write first and refuse afterwards.
        const auto store = Store::open(url);
        QCOMPARE(store->products(), std::vector<std::string>{"org.example.app"});
        QVERIFY(store->surveys("org.example.app").empty());
    }

    void databaseRefused()
    {
        // Calls runServerCommand() and not run(), which would append a second --database.
        const CommandResult result =
            runServerCommand({QStringLiteral("product"), QStringLiteral("list"), QStringLiteral("--database"),
                              QStringLiteral("mysql://localhost/x")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY(result.err.contains("unknown database URL"));
    }

    void version()
    {
        const CommandResult result = runServerCommand({QStringLiteral("--version")});
        QCOMPARE(result.exitCode, 0);
        // The version macro is a string literal that the compiler joins with its neighbours, so
        // the expected text follows the version being built.
        QCOMPARE(result.out, QByteArray("mirelo-server " MIRELO_PROJECT_VERSION "\n"));
        QVERIFY(result.err.isEmpty());
    }

    // Every command reads MIRELO_DATABASE; --database, where given, wins.
    void databaseFromEnvironment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QString>("productsAfter");
        // The command is split at each space, so no argument in these rows can contain one. The
        // products expected afterwards are joined with commas.
        const auto row = [](const char *name, const char *words, const char *out, const char *products) {
            QTest::addRow("%s", name) << QString::fromLatin1(words).split(QLatin1Char(' ')) << QByteArray(out)
                                      << QString::fromLatin1(products);
        };
        row("product add", "product add org.example.new", "", "org.example.app,org.example.new");
        // With its one product gone the database lists none, which joins to an empty string.
        row("product remove", "product remove org.example.app --yes",
            "removed the product org.example.app with 0 reports and 0 surveys\n", "");
        row("product list", "product list", "org.example.app\n", "org.example.app");
        row("survey list", "survey list org.example.app", "", "org.example.app");
        row("export", "export org.example.app", "", "org.example.app");
        row("purge", "purge --older-than 1", "0 reports deleted\n", "org.example.app");
    }
    void databaseFromEnvironment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        QFETCH(QString, productsAfter);
        const QString defaultDir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/mirelo-server");
        // Clears what an earlier test may have left, so that the check at the end speaks of this
        // command alone.
        QDir(defaultDir).removeRecursively();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The arguments contain no --database, so this variable is all that leads the command to
        // the test's database.
        environment.insert(QStringLiteral("MIRELO_DATABASE"), QString::fromStdString(url));

        const CommandResult result = runServerCommand(arguments, environment);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, out);
        QStringList products;
        for (const std::string &id : Store::open(url)->products())
            products.append(QString::fromStdString(id));
        QCOMPARE(products.join(QLatin1Char(',')), productsAfter);
        // A command that ignored the variable would have gone to the default database and left
        // this directory behind.
        QVERIFY(!QFile::exists(defaultDir));
    }

    void databaseOptionWinsOverEnvironment()
    {
        // A path where no file exists yet. It would come into being if the command opened the
        // database that the environment names and created it.
        const std::string other = freshSqliteUrl();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRELO_DATABASE"), QString::fromStdString(other));
        const CommandResult result =
            runServerCommand(QStringList{QStringLiteral("product"), QStringLiteral("list")} + onDatabase, environment);
        QCOMPARE(result.out, QByteArray("org.example.app\n"));
        QVERIFY(!QFile::exists(QString::fromStdString(other.substr(std::string("sqlite://").size()))));
    }

    void serveFromEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIRELO_DATABASE"), QString::fromStdString(url));
        // The server gets no --database from the test; the variable alone says where reports go.
        ServerProcess server({}, environment);
        QVERIFY2(server.started(), qPrintable(server.log()));
        QCOMPARE(request(server.port(), "POST", "/receiver/submit/org.example.app", "{}").status, 200);
        // The server is stopped before the reports are counted, so the count is of what it left in
        // the file.
        QCOMPARE(server.terminate(), 0);
        QCOMPARE(Store::open(url)->reportCount("org.example.app"), 1);
    }

    void readCommandsCreateNothing_data() { readCommandRows(); }
    void readCommandsCreateNothing()
    {
        QFETCH(QStringList, arguments);
        // The directory itself is missing, not just the file, so creating the database would mean
        // creating both.
        const QString missing =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/absent");
        const CommandResult result =
            runServerCommand(arguments
                             + QStringList{QStringLiteral("--database"),
                                           QLatin1String("sqlite://") + missing + QLatin1String("/reports.db")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("there is no database"), result.err.constData());
        // Looks for the directory, which catches a command that made it and then failed to make
        // the file.
        QVERIFY(!QFile::exists(missing));

        const QString defaultDir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/mirelo-server");
        // The second half asks the same of the default database, which another test may have
        // created.
        QDir(defaultDir).removeRecursively();
        QCOMPARE(runServerCommand(arguments).exitCode, 1);
        QVERIFY(!QFile::exists(defaultDir));
    }

    // A backup: the file and its directory without write permission for anyone. Root ignores
    // the modes, so as root the commands run as the unprivileged user nobody.
    void readCommandsOnReadOnlyCopy_data() { readCommandRows(); }
    void readCommandsOnReadOnlyCopy()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, out);
        {
            // The block ends the store's life before its file is copied. Anything SQLite still
            // kept in a journal beside the file would be missing from the copy.
            const auto store = Store::open(url);
            QVERIFY(store->addSurvey(aSurvey()));
            store->insertReports({{"org.example.app", at("2026-03-01T10:00:00Z"), "{\"a\":1}"}}, false);
        }
        QTemporaryDir scratch(QDir::tempPath() + QLatin1String("/mirelo-backup-XXXXXX"));
        QVERIFY(scratch.isValid());
        // QTemporaryDir lets its owner alone in. The user nobody has to pass through this
        // directory to reach the copy, so others get permission to read and enter.
        QVERIFY(QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                          | QFile::ReadOther | QFile::ExeOther));
        const QString dir = scratch.filePath(QStringLiteral("backup"));
        const QString copy = dir + QLatin1String("/reports.db");
        QVERIFY(QDir().mkdir(dir));
        QVERIFY(QFile::copy(QString::fromStdString(url.substr(std::string("sqlite://").size())), copy));
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        // A directory can be entered only with execute permission, so it gets these bits besides
        // the reading ones; the file does not need them.
        const auto exec = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(copy, readOnly));
        // The directory is closed to writing last, as the copy could not be put into it
        // afterwards.
        QVERIFY(QFile::setPermissions(dir, readOnly | exec));
        // Without write permission on the directory its file could not be deleted. The guard is
        // declared after scratch, so it runs before scratch removes the tree, also when a check
        // fails and returns early.
        const auto restore = qScopeGuard([&] { QFile::setPermissions(dir, readOnly | exec | QFile::WriteOwner); });

        const QStringList words =
            arguments + QStringList{QStringLiteral("--database"), QLatin1String("sqlite://") + copy};
        CommandResult result;
        if (::geteuid() == 0) {
            result = runProgram(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                                       QStringLiteral("--"), serverProgram()}
                                                               + words);
            // An error that names runuser means the switch of user failed, which says nothing
            // about the server program. Other failures go on to the check below.
            if (result.exitCode != 0 && result.err.contains("runuser"))
                QSKIP(qPrintable(QStringLiteral("cannot run as nobody: ") + QString::fromUtf8(result.err)));
        } else {
            result = runServerCommand(words);
        }
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.out, out);
        // No journal or lock file may appear beside the copy either.
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("reports.db")});
    }

    void servePortInUseCreatesNothing()
    {
        // Holds a port that the system picked for as long as the test runs, so the server cannot
        // bind the same address and port.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        const QString dir =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/not-yet");
        const CommandResult result =
            runServerCommand({QStringLiteral("serve"), QStringLiteral("--listen"),
                              QStringLiteral("127.0.0.1:%1").arg(taken.serverPort()), QStringLiteral("--database"),
                              QLatin1String("sqlite://") + dir + QLatin1String("/reports.db")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("cannot listen on"), result.err.constData());
        // The database's directory must not exist: a server that cannot listen has to give up
        // before it creates anything.
        QVERIFY(!QFile::exists(dir));
    }

    // A field of the list can hold no tab or line break of its own, so a target cannot forge a line.
    void surveyListEscapes()
    {
        // The line break in the target is followed by a full line of the list's own form, an
        // active survey with another address. The target also has tabs, a carriage return and two
        // backslashes in front of a t.
        Survey survey = aSurvey();
        survey.target = "platform.os == \"x\n" + surveyUuid.toStdString() + "\tactive\thttps://evil.example/\t\"\r"
                        + " || locale.value == \"a\\\\tb\"";
        QVERIFY(Store::open(url)->addSurvey(survey));
        const CommandResult result =
            run({QStringLiteral("survey"), QStringLiteral("list"), QStringLiteral("org.example.app")});
        QCOMPARE(result.exitCode, 0);
        // Line break, tab and carriage return come out as \n, \t and \r, and each backslash is
        // doubled, so the two before the t become four. Without the doubling, a backslash and a t
        // in the target would look the same as an escaped tab.
        QCOMPARE(result.out, surveyUuid.toUtf8() + "\tactive\thttps://s.example/\tplatform.os == \"x\\n"
                                 + surveyUuid.toUtf8()
                                 + "\\tactive\\thttps://evil.example/\\t\"\\r || locale.value == \"a\\\\\\\\tb\"\n");
    }

    void defaultDatabaseUnderDataLocation()
    {
        const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             + QLatin1String("/mirelo-server/reports.db");
        // An earlier run may have left the file with the product in it, and adding the product
        // again would be refused.
        QFile::remove(file);
        QCOMPARE(
            runServerCommand({QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.default")})
                .exitCode,
            0);
        QVERIFY(QFile::exists(file));
        // The second command gets no --database either, so it must find the file that the first
        // one made.
        QCOMPARE(runServerCommand({QStringLiteral("product"), QStringLiteral("list")}).out,
                 QByteArray("org.example.default\n"));
    }

    void products()
    {
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.b")}).exitCode, 0);
        // Letters outside ASCII are allowed in an identifier and must survive the way through
        // arguments, database and output.
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("org.example.Météo")}).exitCode,
                 0);
        // The order is that of the character codes, in which "M" comes before "a", and not that of
        // a dictionary.
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("list")}).out,
                 QByteArray("org.example.Météo\norg.example.app\norg.example.b\n"));
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("remove"), QStringLiteral("org.example.Météo"),
                      QStringLiteral("--yes")})
                     .exitCode,
                 0);
        Store::open(url)->insertReports({{"org.example.app", 1, "{}"}}, false);
        // The counts are worded to fit: "1 report" but "0 surveys".
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("remove"), QStringLiteral("org.example.app"),
                      QStringLiteral("--yes")})
                     .out,
                 QByteArray("removed the product org.example.app with 1 report and 0 surveys\n"));
        QCOMPARE(run({QStringLiteral("product"), QStringLiteral("list")}).out, QByteArray("org.example.b\n"));
        // The reports go with their product and do not stay behind without one.
        QCOMPARE(Store::open(url)->reportCount("org.example.app"), 0);
    }

    void surveys()
    {
        // The uuid is given in capitals and braces; the program accepts that and answers with the
        // plain lower-case form.
        const CommandResult added =
            run({QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app"),
                 QStringLiteral("--url"), QStringLiteral("https://survey.example.com/s?x=1"), QStringLiteral("--uuid"),
                 QLatin1Char('{') + surveyUuid.toUpper() + QLatin1Char('}'), QStringLiteral("--target"),
                 QStringLiteral("usageTime.value > 3600")});
        QCOMPARE(added.exitCode, 0);
        QCOMPARE(added.out, surveyUuid.toUtf8() + '\n');
        // Covers the --option=value spelling, and a survey without --uuid, for which the program
        // makes one up and prints it.
        const CommandResult generated =
            run({QStringLiteral("survey"), QStringLiteral("add"), QStringLiteral("org.example.app"),
                 QStringLiteral("--url=http://survey.example.com/t")});
        QCOMPARE(generated.exitCode, 0);
        const QByteArray other = generated.out.trimmed();
        // QUuid::fromString() gives a null uuid for text it cannot read, so this shows that the
        // line printed is a uuid.
        QVERIFY(!QUuid::fromString(QString::fromUtf8(other)).isNull());

        QCOMPARE(run({QStringLiteral("survey"), QStringLiteral("deactivate"), surveyUuid}).exitCode, 0);
        // A deactivated survey stays in the list, marked inactive. The surveys come in the order
        // they were added: the second uuid differs from run to run, so an order by uuid would make
        // this test fail at times.
        QCOMPARE(run({QStringLiteral("survey"), QStringLiteral("list"), QStringLiteral("org.example.app")}).out,
                 surveyUuid.toUtf8() + "\tinactive\thttps://survey.example.com/s?x=1\tusageTime.value > 3600\n" + other
                     + "\tactive\thttp://survey.example.com/t\t\n");
    }

    void exportFormats_data()
    {
        QTest::addColumn<QStringList>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("jsonl by default")
            << QStringList()
            << QByteArray("{\"receivedAt\":\"2026-03-01T10:00:00.000Z\",\"report\":{\"a\":1}}\n"
                          "{\"receivedAt\":\"2026-03-02T11:30:00.250Z\",\"report\":{\"b\":\"x,\\\"y\\\"\"}}\n");
        // The report holds commas and quotes, so the field is quoted and each quote in it doubled:
        // {"a":1} becomes "{""a"":1}". Backslashes stay as they are, so \" in the report becomes
        // \"".
        QTest::addRow("csv") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")}
                             << QByteArray("received_at,report\n"
                                           "2026-03-01T10:00:00.000Z,\"{\"\"a\"\":1}\"\n"
                                           "2026-03-02T11:30:00.250Z,\"{\"\"b\"\":\"\"x,\\\"\"y\\\"\"\"\"}\"\n");
    }
    void exportFormats()
    {
        QFETCH(QStringList, format);
        QFETCH(QByteArray, expected);
        // The later report is inserted first, and one belongs to another product. The export must
        // put the reports in order of time and leave the other product's out.
        Store::open(url)->insertReports({{"org.example.app", at("2026-03-02T11:30:00.250Z"), "{\"b\":\"x,\\\"y\\\"\"}"},
                                         {"org.example.app", at("2026-03-01T10:00:00Z"), "{\"a\":1}"},
                                         {"org.example.other", at("2026-03-01T10:00:00Z"), "{\"c\":1}"}},
                                        true);
        const CommandResult result =
            run(QStringList{QStringLiteral("export"), QStringLiteral("org.example.app")} + format);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, expected);
    }

    void purge()
    {
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const std::int64_t day = 24 * 60 * 60 * 1000;
        // One report is a day older than the limit of 30 days, the other a day younger. That
        // margin keeps the time the test takes from mattering.
        Store::open(url)->insertReports(
            {{"org.example.app", now - 31 * day, "{}"}, {"org.example.app", now - 29 * day, "{}"}}, false);
        const CommandResult result =
            run({QStringLiteral("purge"), QStringLiteral("--older-than"), QStringLiteral("30")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QByteArray("1 reports deleted\n"));
        QCOMPARE(Store::open(url)->reportCount("org.example.app"), 1);
    }

    // A command that writes says which database it changed, so that one run as the wrong
    // user, or without the service's configuration, shows at once; one that reads does not.
    void writingCommandsNameTheDatabase_data()
    {
        QTest::addColumn<QString>("words");
        // Whether the command changes the database, and so has to name it.
        QTest::addColumn<bool>("writes");
        QTest::addRow("product add") << QStringLiteral("product add org.example.b") << true;
        QTest::addRow("product remove") << QStringLiteral("product remove org.example.app --yes") << true;
        QTest::addRow("survey add") << QStringLiteral("survey add org.example.app --url https://t.example/") << true;
        QTest::addRow("survey deactivate") << QStringLiteral("survey deactivate ") + surveyUuid << true;
        QTest::addRow("purge") << QStringLiteral("purge --older-than 1") << true;
        QTest::addRow("product list") << QStringLiteral("product list") << false;
        QTest::addRow("survey list") << QStringLiteral("survey list org.example.app") << false;
        QTest::addRow("export") << QStringLiteral("export org.example.app") << false;
    }
    void writingCommandsNameTheDatabase()
    {
        QFETCH(QString, words);
        QFETCH(bool, writes);
        // Needed by the row that deactivates this survey; the other rows work with it there as
        // well.
        QVERIFY(Store::open(url)->addSurvey(aSurvey()));
        const CommandResult result = run(words.split(QLatin1Char(' ')));
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // The whole of standard error is compared, so a reading command must print nothing there
        // at all. The brackets name the option that run() passed.
        QCOMPARE(result.err,
                 writes ? "mirelo-server: the database is " + QByteArray::fromStdString(url) + " (--database)\n"
                        : QByteArray());
    }

    // On a terminal, product remove asks first; only yes removes anything.
    void productRemoveAsksOnATerminal_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("removed");
        QTest::addRow("y") << QByteArray("y\n") << true;
        QTest::addRow("yes") << QByteArray("yes\n") << true;
        QTest::addRow("n") << QByteArray("n\n") << false;
        // An empty answer counts as no, the choice that [y/N] shows in capitals.
        QTest::addRow("just Enter") << QByteArray("\n") << false;
        // The byte 4 is Ctrl+D, which a terminal at the start of a line turns into the end of
        // input. The command then reads no answer at all and must take that as a no.
        QTest::addRow("no answer at all") << QByteArray("\x04") << false;
    }
    void productRemoveAsksOnATerminal()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, removed);
        {
            // One report and one survey, the counts that the question and the final message have
            // to give.
            const auto store = Store::open(url);
            store->insertReports({{"org.example.app", 1, "{}"}}, false);
            QVERIFY(store->addSurvey(aSurvey()));
        }
        // The command's standard input is the terminal side of a pseudo-terminal, whose
        // other side answers.
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(terminal >= 0);
        const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
        // The terminal side can be opened only after these two calls have succeeded. O_NOCTTY on
        // both sides keeps the pseudo-terminal from becoming the test's own controlling terminal.
        QVERIFY(::grantpt(terminal) == 0 && ::unlockpt(terminal) == 0);
        const int user = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
        QVERIFY(user >= 0);
        const auto closeUser = qScopeGuard([user] { ::close(user); });
        // The answer is written before the command starts and waits in the terminal until it is
        // read, so the test need not watch for the question.
        QCOMPARE(::write(terminal, answer.constData(), size_t(answer.size())), ssize_t(answer.size()));

        QProcess process;
        // Runs in the child process, after QProcess has set up its channels and before the program
        // starts. It replaces the pipe on standard input, which the command would not take for a
        // terminal; the output streams remain pipes that the test can read.
        process.setChildProcessModifier([user] { ::dup2(user, STDIN_FILENO); });
        process.start(serverProgram(), QStringList{QStringLiteral("product"), QStringLiteral("remove"),
                                                   QStringLiteral("org.example.app")}
                                           + onDatabase);
        QVERIFY(process.waitForFinished(30000));
        const QByteArray out = process.readAllStandardOutput();
        const QByteArray err = process.readAllStandardError();
        // The question goes to standard error, so standard output holds nothing but the result.
        QVERIFY2(err.contains("Remove the product org.example.app with its 1 report and 1 survey? [y/N]"),
                 err.constData());
        // An answer of no is not a success: the exit code tells a script that the product is still
        // there.
        QCOMPARE(process.exitCode(), removed ? 0 : 1);
        QCOMPARE(out, removed ? QByteArray("removed the product org.example.app with 1 report and 1 survey\n")
                              : QByteArray());
        QCOMPARE(err.contains("nothing was removed"), !removed);
        const auto store = Store::open(url);
        QCOMPARE(store->hasProduct("org.example.app"), !removed);
        QCOMPARE(store->reportCount("org.example.app"), removed ? 0 : 1);
    }

    // 0 and never keep reports for ever, as does no retention at all; the unit of a
    // package can then always pass the setting.
    void retention_data()
    {
        // The stored report is 365 days old, so 400 days keep it and 300 delete it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("kept");
        QTest::addRow("none") << QStringList() << true;
        QTest::addRow("0") << QStringList{QStringLiteral("--retention-days"), QStringLiteral("0")} << true;
        QTest::addRow("never") << QStringList{QStringLiteral("--retention-days=never")} << true;
        QTest::addRow("400") << QStringList{QStringLiteral("--retention-days"), QStringLiteral("400")} << true;
        QTest::addRow("300") << QStringList{QStringLiteral("--retention-days"), QStringLiteral("300")} << false;
    }
    void retention()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, kept);
        QTemporaryFile tokenFile;
        QVERIFY(tokenFile.open());
        // The token that the request below presents. Closing the file writes it out; the file
        // itself stays until tokenFile goes out of scope.
        tokenFile.write("t");
        tokenFile.close();
        const std::int64_t day = 24 * 60 * 60 * 1000;
        Store::open(url)->insertReports({{"org.example.app", QDateTime::currentMSecsSinceEpoch() - 365 * day, "{}"}},
                                        false);
        ServerProcess server(arguments + QStringList{QStringLiteral("--token-file"), tokenFile.fileName()}
                             + onDatabase);
        QVERIFY2(server.started(), qPrintable(server.log()));
        // The data routes are served by the thread that purges at start, after that purge.
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, "Authorization: Bearer t\r\n").status, 200);
        // The answer above came after the purge, so the count is final and can be compared at
        // once.
        QCOMPARE(Store::open(url)->reportCount("org.example.app"), kept ? 1 : 0);
        QCOMPARE(server.terminate(), 0);
    }

    void serveWithTokenAndRetention()
    {
        QTemporaryFile tokenFile;
        QVERIFY(tokenFile.open());
        // The blanks and the line break around the token do not belong to it: the request below is
        // let in with the bare word.
        tokenFile.write("  from-the-file \n");
        tokenFile.close();
        const std::int64_t day = 24 * 60 * 60 * 1000;
        // At 8 days the report is a day past the 7 that the server is told to keep.
        Store::open(url)->insertReports({{"org.example.app", QDateTime::currentMSecsSinceEpoch() - 8 * day, "{}"}},
                                        false);

        ServerProcess server(QStringList{QStringLiteral("--token-file"), tokenFile.fileName(),
                                         QStringLiteral("--retention-days"), QStringLiteral("7")}
                             + onDatabase);
        QVERIFY2(server.started(), qPrintable(server.log()));
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, "Authorization: Bearer from-the-file\r\n").status,
                 200);
        // The beginning of the right token is not enough; the whole of it has to match.
        QCOMPARE(request(server.port(), "GET", "/api/products", {}, "Authorization: Bearer from-the\r\n").status, 401);
        // Tries again for some seconds before it fails, so the test does not depend on the purge
        // being done by now.
        QTRY_COMPARE(Store::open(url)->reportCount("org.example.app"), 0);
        QCOMPARE(server.terminate(), 0);
        // Read after the server has ended, as this is a message of its shutdown.
        QVERIFY(server.log().contains(QLatin1String("stopped")));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so moc's output for it is included below,
// where the class is already known.
MIRELO_TEST_MAIN(tst_ServerCli)
#include "tst_servercli.moc"
