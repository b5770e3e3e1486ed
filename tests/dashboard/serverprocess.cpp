/*
 * Runs mirelo-server as a child process for tests and talks to it over HTTP. The constructor
 * writes the token file that start() hands to the server, manage() runs single commands against
 * the same database, and start() learns the port that url() puts into each address. So submit()
 * and getWithToken() need a successful start() first. Both wait in waitForBody(), which keeps the
 * event loop running meanwhile.
 */
#include "serverprocess.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>

#include <memory>

namespace {

constexpr int timeoutMs = 15000;

// Takes ownership of the reply, so each return path deletes it. The status is 0 after a timeout,
// and also when no HTTP answer came, because the missing attribute converts to 0.
QByteArray waitForBody(QNetworkReply *reply, int *status)
{
    std::unique_ptr<QNetworkReply> owner(reply);
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, timeoutMs)) {
        *status = 0;
        return {};
    }
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

} // namespace

// dir is declared before database, so its path exists when database is built from it.
ServerProcess::ServerProcess()
    : adminToken(QString::number(QRandomGenerator::global()->generate64(), 36)
                 + QString::number(QRandomGenerator::global()->generate64(), 36))
    , database(QStringLiteral("sqlite://") + dir.filePath(QStringLiteral("reports.db")))
{
    QFile tokenFile(dir.filePath(QStringLiteral("token")));
    tokenFile.open(QIODevice::WriteOnly);
    tokenFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    tokenFile.write(adminToken.toLatin1() + '\n');
}

ServerProcess::~ServerProcess()
{
    // The child has to end before the members are destroyed, because dir then removes the
    // directory that holds its database.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
        server.waitForFinished();
    }
}

QByteArray ServerProcess::manage(const QStringList &arguments, QString *error)
{
    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    command.start(QStringLiteral(MIRELO_SERVER_EXECUTABLE), arguments + QStringList{QStringLiteral("--database"), database});
    if (!command.waitForFinished(timeoutMs) || command.exitStatus() != QProcess::NormalExit || command.exitCode() != 0) {
        *error = QStringLiteral("mirelo-server %1 failed").arg(arguments.join(u' '));
        return {};
    }
    return command.readAllStandardOutput();
}

bool ServerProcess::start(QString *error)
{
    // Port 0 lets the server pick a free port, which it names in its start-up line.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.setStandardOutputFile(QProcess::nullDevice());
    server.start(QStringLiteral(MIRELO_SERVER_EXECUTABLE),
                 {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                  QStringLiteral("--database"), database,
                  QStringLiteral("--token-file"), dir.filePath(QStringLiteral("token"))});
    // The slash after the digits keeps a port from being read in part: a log ending in ":42"
    // matches nothing until, say, "117/" has arrived too.
    const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    QByteArray log;
    const bool ended = QTest::qWaitFor([&] {
        log += server.readAllStandardError();
        port = quint16(listening.match(QString::fromUtf8(log)).captured(1).toUInt());
        // A server that exits early ends the wait at once; port is then still 0, which is reported
        // below.
        return port != 0 || server.state() == QProcess::NotRunning;
    }, timeoutMs);
    if (!ended || port == 0) {
        *error = QStringLiteral("mirelo-server serve did not start: %1").arg(QString::fromUtf8(log));
        return false;
    }
    return true;
}

QUrl ServerProcess::url(const QString &pathAndQuery) const
{
    // The path is filled in last, so an escape such as "%20" in it is not taken for a place
    // marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
}

int ServerProcess::submit(const QString &product, const QByteArray &report)
{
    QNetworkRequest request(url(QStringLiteral("/receiver/submit/") + product));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    int status = 0;
    waitForBody(network.post(request, report), &status);
    return status;
}

QByteArray ServerProcess::getWithToken(const QString &path)
{
    QNetworkRequest request(url(path));
    request.setRawHeader("Authorization", "Bearer " + adminToken.toLatin1());
    int status = 0;
    const QByteArray body = waitForBody(network.get(request), &status);
    return status == 200 ? body : QByteArray();
}
