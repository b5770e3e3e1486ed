#ifndef MIRELO_TESTS_SERVERPROCESS_H
#define MIRELO_TESTS_SERVERPROCESS_H

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>

/*! The real mirelo-server program on 127.0.0.1 with a SQLite database and a token file in
 *  a temporary directory, and the management commands that prepare it.
 */
class ServerProcess
{
public:
    ServerProcess();
    ~ServerProcess();

    QString token() const { return adminToken; }

    //! Runs "mirelo-server <arguments> --database <this database>"; answers its standard
    //! output, or sets \a error when it fails.
    QByteArray manage(const QStringList &arguments, QString *error);

    //! Starts serving on a free loopback port and waits until it accepts connections.
    bool start(QString *error);

    QUrl url(const QString &pathAndQuery) const;

    //! POSTs a report as an application would and answers the HTTP status (0: no answer).
    int submit(const QString &product, const QByteArray &report);

    //! GETs an administrative route with the token and answers the body (empty on failure).
    QByteArray getWithToken(const QString &path);

private:
    QTemporaryDir dir;
    QString adminToken;
    QString database;
    quint16 port = 0;
    QProcess server;
    QNetworkAccessManager network;
};

#endif
