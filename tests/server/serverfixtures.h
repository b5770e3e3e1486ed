// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_SERVERFIXTURES_H
#define MIRELO_TESTS_SERVERFIXTURES_H

#include "server.h"
#include "store/store.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

namespace MireloTest {

//! A fresh SQLite database URL under the test's data location.
std::string freshSqliteUrl();

//! The server running inside the test process, on a free port of 127.0.0.1.
class InProcessServer
{
public:
    //! Runs with \a options, on a fresh SQLite file unless they name a database, with product "org.example.app".
    explicit InProcessServer(mirelo::server::ServerOptions options = {});

    quint16 port() const { return server->port(); }
    quint16 metricsPort() const { return server->metricsPort(); }
    QUrl url() const;
    //! A connection of the test's own to the server's database.
    mirelo::server::Store &store() { return *check; }
    const mirelo::server::ServerOptions &options() const { return serverOptions; }

private:
    mirelo::server::ServerOptions serverOptions;
    std::unique_ptr<mirelo::server::Store> check;
    std::unique_ptr<mirelo::server::Server> server;
};

/*! Sends what this process writes to standard error (the server's log) to a file while
 *  it lives, so that a test can read the log of a server it runs in process.
 */
class CapturedLog
{
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog &) = delete;
    CapturedLog &operator=(const CapturedLog &) = delete;

    //! The lines written so far.
    QStringList lines() const;

private:
    QString path;
    int savedStderr = -1;
};

struct CommandResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

//! The mirelo-server program of the build.
QString serverProgram();
//! Runs \a program with \a arguments in \a environment and waits for it to end.
CommandResult runProgram(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
//! Runs the mirelo-server program with \a arguments in \a environment and waits for it to end.
CommandResult runServerCommand(const QStringList &arguments,
                               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

//! The mirelo-server program serving in a process of its own.
class ServerProcess
{
public:
    /*! Starts "mirelo-server serve --listen 127.0.0.1:0" with \a arguments in \a environment,
     *  allowed \a fileLimit open descriptors when it is not 0; check started().
     */
    explicit ServerProcess(const QStringList &arguments,
                           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                           int fileLimit = 0);
    //! The same with another build of the program (a benchmark compares two).
    ServerProcess(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(), int fileLimit = 0);
    ~ServerProcess();

    bool started() const { return serverPort != 0; }
    //! What it has written so far (its log).
    QString log();
    quint16 port() const { return serverPort; }
    qint64 processId() const { return process.processId(); }
    QUrl url() const;
    void kill();
    //! Asks it to reload its configuration, with SIGHUP.
    void hangUp();
    //! Stops it with SIGTERM and answers its exit code.
    int terminate();

private:
    QProcess process;
    QByteArray errors;
    quint16 serverPort = 0;
};

} // namespace MireloTest

#endif
