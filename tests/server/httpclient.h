// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_HTTPCLIENT_H
#define MIRELO_TESTS_HTTPCLIENT_H

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtNetwork/QTcpSocket>

namespace MireloTest {

struct HttpAnswer
{
    int status = 0; //!< 0 when the connection closed before an answer
    QMap<QByteArray, QByteArray> headers; //!< names in lower case
    QByteArray body;
};

/*! A client that writes raw bytes to a server on 127.0.0.1 and reads what comes back,
 *  for requests no well-behaved client would send.
 */
class RawHttpClient
{
public:
    explicit RawHttpClient(quint16 port);

    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    //! Reads one answer; a status of 0 when none arrives within \a msecs.
    HttpAnswer read(int msecs = 5000);
    //! Reads the answer to a HEAD request, whose Content-Length announces no body.
    HttpAnswer readHead(int msecs = 5000);
    //! Waits for the server to close the connection.
    bool waitForClosed(int msecs = 5000);

private:
    HttpAnswer read(int msecs, bool withBody);

    QTcpSocket socket;
    QByteArray received;
};

//! One request with a body on a fresh connection, and its answer.
HttpAnswer request(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                   const QByteArray &extraHeaders = {});

//! The uuids of the surveys offered in the answer to an empty report of \a product, or the status when it is not 200.
QStringList offeredBy(quint16 port, const QString &product);

} // namespace MireloTest

#endif
