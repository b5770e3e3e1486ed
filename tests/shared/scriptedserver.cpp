// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "scriptedserver.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <utility>

using namespace MireloTest;

namespace {

// A self-signed certificate for 127.0.0.1, valid until 2126, made for these tests only.
QByteArray readTlsFile(const char *name)
{
    QFile file(QStringLiteral(MIRELO_TEST_TLS_DIR "/") + QLatin1String(name));
    if (!file.open(QFile::ReadOnly))
        qFatal("cannot read the test TLS file %s", name);
    return file.readAll();
}

QSslCertificate testCertificate()
{
    return QSslCertificate(readTlsFile("server.crt"), QSsl::Pem);
}

// Clients quote the reason phrase in their error texts, which the tests compare.
QByteArray reasonPhrase(int status)
{
    static const std::pair<int, const char *> phrases[] = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {408, "Request Timeout"},
        {413, "Content Too Large"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    for (const auto &[code, phrase] : phrases) {
        if (code == status)
            return phrase;
    }
    // A status outside the table still gets a complete status line: 299 becomes "HTTP/1.1 299
    // Scripted".
    return "Scripted";
}

QByteArray statusLine(int status)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

// What takeRequest() tells readRequests(): Incomplete leaves the buffer untouched until more data
// arrives, Complete has removed one request from it, and Malformed ends the connection.
enum class Parsed {
    Incomplete,
    Complete,
    Malformed
};

// Takes the first request off the front of \a buffer once its header section and its
// body (of the Content-Length it names) have arrived whole.
Parsed takeRequest(QByteArray &buffer, const QUrl &base, RecordedRequest &request)
{
    // Nothing is consumed before the blank line has arrived, so a request split over several reads
    // is parsed from its start each time.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return Parsed::Incomplete;
    // Splitting at the line feed leaves a carriage return at the end of a line, which the
    // trimmed() calls below remove.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // "GET /fb HTTP/1.1" has the three parts needed. A target that is a full URL, as sent to a
    // proxy, does not start with a slash and is refused.
    if (requestLine.size() != 3 || !requestLine.at(1).startsWith('/'))
        return Parsed::Malformed;
    request.method = requestLine.at(0);
    request.url = QUrl::fromEncoded(base.toEncoded(QUrl::RemovePath) + requestLine.at(1));
    // readRequests() reuses one RecordedRequest for all turns of its loop; without this, headers
    // of the previous request would remain.
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Refuses a line without a colon as well as one with an empty name.
        if (colon <= 0)
            return Parsed::Malformed;
        request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    bool valid = true;
    const QByteArray lengthText = request.header("Content-Length");
    // A missing length means no body and leaves valid at true; text that is not a number sets it
    // to false.
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&valid);
    if (!valid || length < 0)
        return Parsed::Malformed;
    // The 4 skips the blank line's "\r\n\r\n". With headEnd 50 and a length of 5, the body starts
    // at 54 and the buffer must hold 59 bytes, which are then removed together.
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < length)
        return Parsed::Incomplete;
    request.body = buffer.mid(bodyStart, length);
    // Whatever remains is the beginning of the next request on this connection.
    buffer.remove(0, bodyStart + length);
    return Parsed::Complete;
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QString MireloTest::methodsOf(const QList<RecordedRequest> &requests)
{
    QStringList names;
    for (const RecordedRequest &request : requests)
        names.append(QString::fromLatin1(request.method));
    return names.join(QLatin1Char(' '));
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
    : QObject(parent)
    , transport(transport)
{
    if (transport == Transport::Https) {
        auto secure = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(testCertificate());
        // The key file must hold an elliptic-curve key that belongs to the certificate in
        // server.crt.
        configuration.setPrivateKey(QSslKey(readTlsFile("server.key"), QSsl::Ec));
        secure->setSslConfiguration(configuration);
        server = secure;
    } else {
        server = new QTcpServer(this);
    }
    // Emitted by both once a connection is ready for requests, after the TLS handshake.
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &ScriptedServer::accept);
    // Port 0 lets the system choose a free port. If listening fails, serverPort stays 0 and
    // isListening() returns false.
    if (server->listen(QHostAddress::LocalHost, 0))
        serverPort = server->serverPort();
}

QUrl ScriptedServer::url(const QString &path) const
{
    QUrl url;
    url.setScheme(transport == Transport::Https ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort);
    url.setPath(path);
    return url;
}

void ScriptedServer::setScript(Script script)
{
    this->script = std::move(script);
}

void ScriptedServer::trustTestCertificate()
{
    // This replaces the default of the whole process, so it covers connections that take their
    // configuration from the default afterwards.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(testCertificate());
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// Takes every waiting connection and gives it a buffer in pending. From there readRequests() fills
// the buffer, takeRequest() cuts whole requests from it, and answer() records each one and
// replies.
void ScriptedServer::accept()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending.remove(socket);
            // Deleted later because this runs inside a signal of the socket itself.
            socket->deleteLater();
        });
        // Data may have arrived before readyRead was connected, and no signal would announce it
        // again.
        readRequests(socket);
    }
}

void ScriptedServer::readRequests(QTcpSocket *socket)
{
    // The entry is gone after a malformed request, so anything the client still sends is ignored.
    const auto buffer = pending.find(socket);
    if (buffer == pending.end())
        return;
    buffer->append(socket->readAll());
    RecordedRequest request;
    // One read may bring several requests. The loop answers them in order and ends at Incomplete,
    // which an empty buffer gives too.
    for (;;) {
        switch (takeRequest(*buffer, url(), request)) {
        case Parsed::Incomplete:
            return;
        case Parsed::Malformed:
            pending.remove(socket);
            socket->write(statusLine(400) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the 400 answer has been written out.
            socket->disconnectFromHost();
            return;
        case Parsed::Complete:
            answer(request, socket);
            break;
        }
    }
}

void ScriptedServer::answer(const RecordedRequest &request, QTcpSocket *socket)
{
    // Recorded before the script runs, so the first request has index 0 and requests() already
    // includes it. After clearRequests() the index starts at 0 again.
    received.append(request);
    const ScriptedResponse response = script ? script(request, int(received.size()) - 1) : ScriptedResponse::ok();
    // Emitted before the silent check, so a test can also wait for a request that gets no answer.
    Q_EMIT requestReceived();
    if (response.silent)
        return;
    if (response.stream != ScriptedResponse::Stream::Whole) {
        stream(response, socket);
        return;
    }

    QByteArray message = statusLine(response.status);
    for (const auto &header : response.headers)
        message += header.first + ": " + header.second + "\r\n";
    // The length is added to every whole answer, so a script should not put a Content-Length among
    // its own headers.
    message += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    // An answer to HEAD announces its body without sending it.
    if (request.method != "HEAD")
        message += response.body;
    socket->write(message);
}

// Sends the head at once and leaves the body to a timer, so the call returns immediately. The
// bytes are made up here; response.body is not used.
void ScriptedServer::stream(const ScriptedResponse &response, QTcpSocket *socket)
{
    const bool drip = response.stream == ScriptedResponse::Stream::Drip;
    QByteArray head = statusLine(response.status);
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    // With an interval of 10 ms, the announced 1000000 bytes would take 10000 seconds. The chunked
    // form never sends the closing chunk of size zero, so the client sees no end.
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
    // Chunk sizes are written in hexadecimal: 65536 becomes "10000". With both line ends the
    // framed chunk is 65545 bytes long.
    const QByteArray framed = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    // A chunk whenever the last one has left, so the client sets the pace.
    connect(timer, &QTimer::timeout, socket, [guarded, framed] {
        // Writing only while less than one framed chunk is waiting keeps the unsent data below two
        // chunks; otherwise a slow client would make the buffer grow without limit.
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState && guarded->bytesToWrite() < framed.size())
            guarded->write(framed);
    });
    // An interval of 0 fires on each pass of the event loop, so the check above decides when to
    // write.
    timer->start(0);
}

quint16 MireloTest::closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // The port is read while the server still listens; its destructor then releases the port on
    // return.
    return server.serverPort();
}
