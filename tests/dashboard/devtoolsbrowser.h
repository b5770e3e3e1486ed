// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_DEVTOOLSBROWSER_H
#define MIRELO_TESTS_DEVTOOLSBROWSER_H

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWebSockets/QWebSocket>

/*! A headless Chromium of its own (fresh profile, no network of its own), driven over the
 *  DevTools protocol on a loopback port that Chromium picks. Calls are synchronous: they
 *  run the event loop until the answer arrives, and events keep arriving meanwhile.
 */
class DevToolsBrowser : public QObject
{
    Q_OBJECT
public:
    //! The browser executable, or an empty string where none is installed.
    static QString executable();

    ~DevToolsBrowser() override;

    //! Starts the browser and connects to it; answers false with \a error set on failure.
    bool start(QString *error);

    /*! Sends one command (to the page of \a sessionId, or to the browser itself) and answers
     *  its "result", or an object with the member "error" when it failed or timed out.
     */
    QJsonObject call(const QString &method, const QJsonObject &params = {}, const QString &sessionId = {});

Q_SIGNALS:
    void eventArrived(const QString &sessionId, const QString &method, const QJsonObject &params);

private:
    void receive(const QString &message);

    QTemporaryDir profile;
    QProcess process;
    QWebSocket socket;
    int lastId = 0;
    QHash<int, QJsonObject> answers;
};

#endif
