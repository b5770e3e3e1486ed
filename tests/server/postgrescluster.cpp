// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "postgrescluster.h"

#include "store/postgres/postgresdatabase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

using namespace MireloTest;

namespace {

// Sets up a throwaway PostgreSQL server. The constructor finds the server programs, makes a
// directory under /tmp, runs initdb there and starts the server through pg_ctl. These programs go
// through run(), which leaves their output in reason, so a failed initdb or start only has to
// prefix it and return with running still false. pause() and resume() share the list of stopped
// process ids, and the destructor undoes whatever the constructor reached.
QString findBinDir()
{
    // Debian keeps the server programs out of PATH, one directory per major version.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    // The reversed order tries the higher of two versions first: with 15 and 16 installed, 16
    // wins.
    const QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &version : entries) {
        const QString bin = versions.filePath(version + QLatin1String("/bin"));
        // A version directory may hold only the client programs, so the presence of initdb
        // decides.
        if (QFileInfo::exists(bin + QLatin1String("/initdb")))
            return bin;
    }
    return QString();
}

// The processes whose parent is \a parent.
QList<int> childrenOf(int parent)
{
    QList<int> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        // The command name in parentheses may hold spaces; the fields after it do not.
        const QByteArray line = stat.readAll();
        // The last parenthesis counts, since a command name may contain one itself. From "812
        // (postgres) S 800 812" this leaves "S", "800", "812", so fields[1] is the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.append(pid);
    }
    return children;
}

quint16 freePort()
{
    // Port 0 lets the kernel pick a free port; the probe closes on return, so that PostgreSQL can
    // bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

PostgresCluster::PostgresCluster()
{
    binDir = findBinDir();
    if (binDir.isEmpty()) {
        reason = QStringLiteral("PostgreSQL's server programs (Debian's postgresql) are not installed");
        return;
    }
    // mkdtemp() writes the chosen name into this array, so it must be writable, and it holds the
    // real path afterwards.
    char pattern[] = "/tmp/mirelo-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        reason = QStringLiteral("cannot create a directory for the cluster");
        return;
    }
    dir = QString::fromLocal8Bit(pattern);
    // The directory is private to its creator, so it must change owner before initdb, run as
    // "postgres", can write there.
    if (::geteuid() == 0) {
        const passwd *user = ::getpwnam("postgres");
        if (!user || ::chown(pattern, user->pw_uid, user->pw_gid) != 0) {
            reason = QStringLiteral("running as root, but there is no \"postgres\" user to run PostgreSQL as");
            return;
        }
        asPostgresUser = true;
    }
    const QString data = dir + QLatin1String("/data");
    // The URLs from freshDatabase() name the user "mirelo" and carry no password, which -U and
    // --auth=trust make possible.
    if (!run(binDir + QLatin1String("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("mirelo"),
              QStringLiteral("--auth=trust"), QStringLiteral("--no-sync")})) {
        reason = QStringLiteral("initdb failed: ") + reason;
        return;
    }
    port = freePort();
    if (!start()) {
        reason = QStringLiteral("pg_ctl start failed: ") + reason;
        return;
    }
    running = true;
}

bool PostgresCluster::start()
{
    // The socket lives in the cluster's own directory. The port is a member, so URLs handed out
    // earlier still hold after restart().
    const QString settings =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port).arg(dir);
    return run(binDir + QLatin1String("/pg_ctl"),
               {QStringLiteral("-D"), dir + QLatin1String("/data"), QStringLiteral("-o"), settings,
                QStringLiteral("-l"), dir + QLatin1String("/log"), QStringLiteral("-w"), QStringLiteral("start")});
}

bool PostgresCluster::restart()
{
    // The fast mode disconnects clients instead of waiting for them, and -w returns once the
    // server is down, before start() needs its port and data directory.
    return run(binDir + QLatin1String("/pg_ctl"),
               {QStringLiteral("-D"), dir + QLatin1String("/data"), QStringLiteral("-m"), QStringLiteral("fast"),
                QStringLiteral("-w"), QStringLiteral("stop")})
           && start();
}

PostgresCluster::~PostgresCluster()
{
    // Stopped processes would not act on the shutdown request, so they must go on first.
    resume();
    if (running)
        run(binDir + QLatin1String("/pg_ctl"),
            {QStringLiteral("-D"), dir + QLatin1String("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
             QStringLiteral("stop")});
    if (!dir.isEmpty())
        QDir(dir).removeRecursively();
}

bool PostgresCluster::run(const QString &program, const QStringList &arguments, int msecs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgresUser)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                          + arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(msecs)) {
        reason = process.errorString();
        process.kill();
        process.waitForFinished();
        return false;
    }
    reason = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresCluster::pause()
{
    QFile pidFile(dir + QLatin1String("/data/postmaster.pid"));
    // A second pause() is refused, since it would overwrite the ids that resume() needs.
    if (!running || !paused.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        return false;
    const int postmaster = pidFile.readLine().trimmed().toInt();
    // PostgreSQL serves each connection in a child of the postmaster, whose id is the first line
    // of postmaster.pid.
    paused = QList<int>{postmaster} + childrenOf(postmaster);
    for (const int pid : std::as_const(paused))
        ::kill(pid, SIGSTOP);
    return postmaster > 0;
}

void PostgresCluster::resume()
{
    for (const int pid : std::as_const(paused))
        ::kill(pid, SIGCONT);
    paused.clear();
}

std::string PostgresCluster::freshDatabase()
{
    const std::string server = "postgresql://mirelo@127.0.0.1:" + std::to_string(port);
    const std::string name = "test" + std::to_string(++databases);
    // CREATE DATABASE needs a connection to an existing database, and initdb always makes
    // "postgres".
    mirelo::server::PostgresDatabase(server + "/postgres").execute("CREATE DATABASE " + name, {});
    return server + "/" + name;
}
