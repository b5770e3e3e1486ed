// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "httpclient.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QHostAddress>

using namespace MireloTest;

// Talks HTTP over a plain socket, so that a test decides every byte sent. Received bytes gather in
// one buffer that outlives a single read; each answer is cut from its front, and what follows
// stays for the next call. The free functions open a fresh client for one request and parse its
// answer.
RawHttpClient::RawHttpClient(quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(5000);
}

void RawHttpClient::send(const QByteArray &bytes)
{
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
}

HttpAnswer RawHttpClient::read(int msecs)
{
    return read(msecs, true);
}

HttpAnswer RawHttpClient::readHead(int msecs)
{
    return read(msecs, false);
}

HttpAnswer RawHttpClient::read(int msecs, bool withBody)
{
    // One deadline covers headers and body together, so an answer that trickles in cannot extend
    // the wait.
    const QDeadlineTimer deadline(msecs);
    const auto fill = [&] {
        // Waiting is only right when nothing is buffered, since waitForReadyRead() waits for new
        // data.
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QByteArray more = socket.readAll();
        received += more;
        return !more.isEmpty();
    };
    qsizetype headerEnd;
    // The buffer may already hold a whole header from an earlier read; then nothing is waited for.
    while ((headerEnd = received.indexOf("\r\n\r\n")) < 0) {
        if (deadline.hasExpired() || !fill())
            return {};
    }
    HttpAnswer answer;
    const QList<QByteArray> lines = received.left(headerEnd).split('\n');
    // "HTTP/1.1 200 OK" gives 200; a line without a second word gives 0.
    answer.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Splitting at \n leaves a \r at the end of each line, which trimmed() takes off.
        answer.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length the length is 0 and the body stays empty.
    const qsizetype length = withBody ? answer.headers.value("content-length").toLongLong() : 0;
    // The 4 is the blank line's \r\n\r\n: a header end at 100 and a length of 20 need 124 bytes.
    while (received.size() < headerEnd + 4 + length) {
        if (deadline.hasExpired() || !fill())
            return {};
    }
    answer.body = received.mid(headerEnd + 4, length);
    received.remove(0, headerEnd + 4 + length);
    return answer;
}

bool RawHttpClient::waitForClosed(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // Data that still arrives is thrown away; only the end of the connection counts.
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            socket.readAll();
    }
    return socket.state() != QAbstractSocket::ConnectedState;
}

HttpAnswer MireloTest::request(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArray &body,
                               const QByteArray &extraHeaders)
{
    RawHttpClient client(port);
    QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
    if (method == "POST")
        bytes += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    client.send(bytes + "\r\n" + body);
    return client.read();
}

QStringList MireloTest::offeredBy(quint16 port, const QString &product)
{
    const HttpAnswer answer = request(port, "POST", "/receiver/submit/" + product.toUtf8(), "{}");
    // The status takes the place of the uuids, so a failed comparison shows it.
    if (answer.status != 200)
        return {QString::number(answer.status)};
    QStringList uuids;
    for (const QJsonValue &offer :
         QJsonDocument::fromJson(answer.body).object().value(QLatin1String("surveys")).toArray())
        uuids.append(offer.toObject().value(QLatin1String("uuid")).toString());
    return uuids;
}
