#include "serverprocess.h"

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <memory>

namespace {

constexpr int timeoutMs = 15000;

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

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
    port = freeLoopbackPort();
    server.setProcessChannelMode(QProcess::ForwardedChannels);
    server.start(QStringLiteral(MIRELO_SERVER_EXECUTABLE),
                 {QStringLiteral("serve"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                  QStringLiteral("--database"), database,
                  QStringLiteral("--token-file"), dir.filePath(QStringLiteral("token"))});
    const bool listening = QTest::qWaitFor([&] {
        if (server.state() == QProcess::NotRunning)
            return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(100);
    }, timeoutMs);
    if (!listening || server.state() == QProcess::NotRunning) {
        *error = QStringLiteral("mirelo-server serve did not start listening on port %1").arg(port);
        return false;
    }
    return true;
}

QUrl ServerProcess::url(const QString &pathAndQuery) const
{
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
