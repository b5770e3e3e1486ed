// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "scriptedserver.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QTcpServer>

using namespace MireloTest;

namespace {

// A self-signed certificate for 127.0.0.1, valid until 2126, made for these tests only.
QByteArray readTlsFile(const char *name)
{
    QFile file(QStringLiteral(MIRELO_TEST_TLS_DIR "/") + QLatin1String(name));
    // A missing file ends the test program here, so callers need no error path for an empty
    // certificate or key.
    if (!file.open(QFile::ReadOnly))
        qFatal("cannot read the test TLS file %s", name);
    return file.readAll();
}

QSslCertificate testCertificate()
{
    return QSslCertificate(readTlsFile("server.crt"), QSsl::Pem);
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // When a header is repeated, the first one received wins.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

ScriptedResponse ScriptedResponse::ok(const QByteArray &body)
{
    ScriptedResponse response;
    response.body = body;
    return response;
}

ScriptedResponse ScriptedResponse::json(const QByteArray &body)
{
    ScriptedResponse response = ok(body);
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return response;
}

ScriptedResponse ScriptedResponse::redirect(int status, const QByteArray &location)
{
    ScriptedResponse response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Location"), location});
    return response;
}

ScriptedResponse ScriptedResponse::error(int status, const QByteArray &body)
{
    ScriptedResponse response = ok(body);
    response.status = status;
    return response;
}

ScriptedResponse ScriptedResponse::never()
{
    ScriptedResponse response;
    // handleRequest() returns before using the status, headers or body, so their defaults don't
    // matter here.
    response.silent = true;
    return response;
}

ScriptedResponse ScriptedResponse::drip(int intervalMSecs)
{
    ScriptedResponse response;
    response.stream = Stream::Drip;
    response.dripInterval = intervalMSecs;
    return response;
}

ScriptedResponse ScriptedResponse::endless(int status)
{
    ScriptedResponse response;
    response.status = status;
    response.stream = Stream::Endless;
    return response;
}

ScriptedServer::ScriptedServer(Transport transport, QObject *parent)
    : QAbstractHttpServer(parent)
    , transport(transport)
{
    // TLS is set up before listening, so that the port speaks it from the first connection on.
    if (transport == Transport::Https)
        sslSetup(testCertificate(), QSslKey(readTlsFile("server.key"), QSsl::Ec));
    // Port 0 lets the system pick a free port, so servers can run side by side. The result is the
    // chosen port, or 0 on failure, which is what isListening() checks.
    serverPort = listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort);
    // With a host set, a non-empty path must begin with a slash, as in "/fb", or the URL is
    // invalid.
    url.setPath(path);
    return url;
}

void ScriptedServer::setScript(Script script)
{
    this->script = std::move(script);
}

void ScriptedServer::trustTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The certificate is self-signed, so it has to be its own authority. Only connections that
    // take up the default configuration after this call are affected.
    configuration.addCaCertificate(testCertificate());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = request.method();
    recorded.url = request.url();
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recording comes before the script runs, so the index is the size less one: the first request
    // gets 0, the third gets 2. After clearRequests() the count starts at 0 again.
    received.append(recorded);

    const ScriptedResponse response = script ? script(recorded, int(received.size()) - 1) : ScriptedResponse::ok();
    // Emitted after the script has chosen but before anything is sent, so a slot finds the request
    // in requests() while the client is still waiting.
    Q_EMIT requestReceived();
    // Returning true marks the request as taken even though nothing is written, which keeps
    // missingHandler() out of it.
    if (response.silent)
        return true;
    if (response.stream != ScriptedResponse::Stream::Whole) {
        stream(response, socket);
        return true;
    }

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    for (const auto &header : response.headers)
        responder.writeHeader(header.first, header.second);
    // The length is derived from the body, so scripts need not put it in their headers.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
    return true;
}

void ScriptedServer::stream(const ScriptedResponse &response, QTcpSocket *socket)
{
    const bool drip = response.stream == ScriptedResponse::Stream::Drip;
    // The head is written by hand because these bodies are produced piece by piece after this
    // method has returned.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    // Drip promises 1000000 bytes, so at an interval of 100 ms the client would need 100000
    // seconds to get them all. Endless cannot name a length and uses chunks instead.
    head += drip ? QByteArray("Content-Length: 1000000\r\n\r\n") : QByteArray("Transfer-Encoding: chunked\r\n\r\n");
    socket->write(head);

    // Written from a timer of the socket's own, so it stops when the socket goes.
    auto timer = new QTimer(socket);
    const QPointer<QTcpSocket> guarded(socket);
    if (drip) {
        connect(timer, &QTimer::timeout, socket, [guarded] {
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                guarded->write("x");
        });
        timer->start(response.dripInterval);
        return;
    }
    const QByteArray chunk(64 * 1024, 'y');
    // A chunk is its size in hexadecimal, a line break, the data and another line break. Here
    // 65536 bytes are announced as "10000", making 65545 bytes in all. A chunk of size 0 would end
    // the body, and none is ever sent.
    const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    // A chunk whenever the last one has left, so the client sets the pace.
    connect(timer, &QTimer::timeout, socket, [guarded, framed] {
        // Writing only while less than one framed chunk is waiting keeps the buffer below two of
        // them, however slowly the client reads.
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState && guarded->bytesToWrite() < framed.size())
            guarded->write(framed);
    });
    // An interval of 0 fires on each pass of the event loop, which leaves the socket its turns to
    // send.
    timer->start(0);
}

void ScriptedServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Never reached: handleRequest() takes every request.
}

quint16 MireloTest::closedPort()
{
    // Listening briefly makes the system name a free port. The server closes when it goes out of
    // scope, so connections to that port are refused until something else takes it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
