// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "serverfixtures.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

#include <QtCore/QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace MireloTest;
using namespace mirelo::server;

// Provides the servers that tests talk to, and the means to read their output. InProcessServer
// runs a server inside the test, while ServerProcess starts the program as a child; both ask for
// port 0 and then learn which port was taken. ServerProcess finds it by reading the child's log,
// which it gathers in errors. CapturedLog points the standard error descriptor at a file for its
// lifetime, and runProgram() runs a command to its end.
std::string MireloTest::freshSqliteUrl()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return "sqlite://" + data.toStdString() + "/server-" + QUuid::createUuid().toString(QUuid::Id128).toStdString()
           + ".db";
}

InProcessServer::InProcessServer(ServerOptions options)
    : serverOptions(std::move(options))
{
    if (serverOptions.databaseUrl.empty())
        serverOptions.databaseUrl = freshSqliteUrl();
    serverOptions.port = 0;
    // The product is stored before the server is built. The server member is declared after check,
    // so it is also destroyed before it.
    check = Store::open(serverOptions.databaseUrl);
    check->addProduct("org.example.app");
    server = std::make_unique<Server>(serverOptions);
    server->start();
}

QUrl InProcessServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

CapturedLog::CapturedLog()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    path = data + QLatin1String("/log-") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1String(".txt");
    // Text still buffered belongs to the old target, so it is flushed before the descriptor
    // changes.
    std::fflush(stderr);
    savedStderr = ::dup(STDERR_FILENO);
    // O_CLOEXEC applies to this descriptor alone; the copy made by dup2() does not carry it, so
    // child processes inherit the redirected standard error.
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
}

CapturedLog::~CapturedLog()
{
    // Flushing before the switch back keeps buffered lines in the file instead of letting them
    // reach the restored standard error.
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    QFile::remove(path);
}

QStringList CapturedLog::lines() const
{
    // Pushes buffered lines out first. The file is opened anew by name, so reading does not move
    // the position at which the log is written.
    std::fflush(stderr);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString MireloTest::serverProgram()
{
    return QStringLiteral(MIRELO_SERVER_BINARY);
}

CommandResult MireloTest::runServerCommand(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(serverProgram(), arguments, environment);
}

CommandResult MireloTest::runProgram(const QString &program, const QStringList &arguments,
                                     const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    // A crashed program has no meaningful exit code, so -1 stands for it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

ServerProcess::ServerProcess(const QStringList &arguments, const QProcessEnvironment &environment, int fileLimit)
    : ServerProcess(serverProgram(), arguments, environment, fileLimit)
{}

ServerProcess::ServerProcess(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment, int fileLimit)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child between fork and exec, so the descriptor limit binds the server and not
    // the test.
    process.setChildProcessModifier([fileLimit] {
        // A test that crashes takes its server along instead of leaving it listening.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (fileLimit > 0) {
            // The hard limit is lowered too, so that an unprivileged server cannot raise the soft
            // one again.
            const rlimit limit{rlim_t(fileLimit), rlim_t(fileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
    process.start(program,
                  QStringList{QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")}
                      + arguments);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        errors += process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(errors));
        if (match.hasMatch()) {
            serverPort = quint16(match.captured(1).toUInt());
            return;
        }
    }
    // No port was announced: serverPort stays 0, so started() is false, and log() can show what
    // the child wrote.
    errors += process.readAll();
}

ServerProcess::~ServerProcess()
{
    if (process.state() != QProcess::NotRunning)
        kill();
}

QUrl ServerProcess::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(serverPort));
}

QString ServerProcess::log()
{
    // readAll() empties the channel, so errors accumulates the pieces and repeated calls return
    // the whole log.
    errors += process.readAll();
    return QString::fromUtf8(errors);
}

void ServerProcess::hangUp()
{
    ::kill(pid_t(process.processId()), SIGHUP);
}

void ServerProcess::kill()
{
    process.kill();
    process.waitForFinished(10000);
}

int ServerProcess::terminate()
{
    process.terminate();
    process.waitForFinished(10000);
    // Collects what was written during shutdown, so that a later log() includes it.
    errors += process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
