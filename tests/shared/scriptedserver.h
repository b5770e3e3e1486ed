// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_SCRIPTEDSERVER_H
#define MIRELO_TESTS_SCRIPTEDSERVER_H

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace MireloTest {

//! One request as the scripted server received it.
struct RecordedRequest
{
    //! As sent, for instance "GET".
    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    //! The path in its percent-encoded form, as it was sent.
    QString path() const { return url.path(QUrl::FullyEncoded); }
    //! The value of header \a name, looked up case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

//! What the scripted server answers to one request.
struct ScriptedResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    //! Leaves the request without any answer, keeping the connection open.
    bool silent = false;
    //! How the body goes out: all at once, one byte per dripInterval, or in chunks without end.
    enum class Stream {
        Whole,
        Drip,
        Endless
    };
    Stream stream = Stream::Whole;
    int dripInterval = 0;

    static ScriptedResponse ok(const QByteArray &body = QByteArray());
    static ScriptedResponse json(const QByteArray &body);
    static ScriptedResponse redirect(int status, const QByteArray &location);
    static ScriptedResponse error(int status, const QByteArray &body = QByteArray());
    static ScriptedResponse never();
    //! A 200 answer announcing a megabyte that arrives one byte every \a intervalMSecs.
    static ScriptedResponse drip(int intervalMSecs);
    //! An answer with status \a status whose chunked body never ends.
    static ScriptedResponse endless(int status = 200);
};

//! The requests' methods in order, separated by spaces ("GET POST").
QString methodsOf(const QList<RecordedRequest> &requests);

/*! An HTTP (or HTTPS) server on 127.0.0.1 with a port of its own that records every
 *  request and answers as the test's script decides. Without a script every request is
 *  answered with 200 and an empty body.
 *
 *  It speaks HTTP/1.1 itself over a QTcpServer (a QSslServer for HTTPS), so that a test
 *  controls every byte of an answer: requests carry their body with Content-Length,
 *  several may follow each other on one connection, and each is answered in turn.
 */
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    enum class Transport {
        Http,
        Https
    };
    //! \a request is the request just received; \a index its position among all requests.
    using Script = std::function<ScriptedResponse(const RecordedRequest &request, int index)>;

    explicit ScriptedServer(Transport transport = Transport::Http, QObject *parent = nullptr);

    bool isListening() const { return serverPort != 0; }
    quint16 port() const { return serverPort; }
    //! The server's address with \a path, for instance http://127.0.0.1:4711/fb.
    QUrl url(const QString &path = QString()) const;

    void setScript(Script script);
    const QList<RecordedRequest> &requests() const { return received; }
    void clearRequests() { received.clear(); }

    //! Makes every client of this process trust the certificate the HTTPS server presents.
    static void trustTestCertificate();

Q_SIGNALS:
    void requestReceived();

private:
    void accept();
    void readRequests(QTcpSocket *socket);
    void answer(const RecordedRequest &request, QTcpSocket *socket);
    void stream(const ScriptedResponse &response, QTcpSocket *socket);

    const Transport transport;
    QTcpServer *server;
    Script script;
    QList<RecordedRequest> received;
    //! What each connection has sent of requests not yet answered.
    QHash<QTcpSocket *, QByteArray> pending;
    quint16 serverPort = 0;
};

//! A port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

} // namespace MireloTest

#endif
