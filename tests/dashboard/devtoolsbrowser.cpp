// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "devtoolsbrowser.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <unistd.h>

namespace {

// Starts a headless Chromium, finds its debugging port through a file in the profile, and turns
// the WebSocket protocol into blocking calls and a signal. A call sends a numbered message and
// runs the event loop until the receiving slot has stored the answer with that number. Messages
// without a number are passed on as events, also while a call waits. The browser has to be started
// successfully before the first call.
constexpr int answerTimeoutMs = 15000;

} // namespace

QString DevToolsBrowser::executable()
{
    for (const char *name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Asks in three steps: a protocol close, then terminate() after 5 s, then kill() after 5 s more.
DevToolsBrowser::~DevToolsBrowser()
{
    // Closed through the protocol, the browser ends its helper processes before it exits,
    // so that nothing writes into the profile while it is removed.
    if (socket.state() == QAbstractSocket::ConnectedState) {
        // Id 0 cannot clash with a call, whose ids start at 1.
        socket.sendTextMessage(QStringLiteral(R"({"id":0,"method":"Browser.close"})"));
        // Written out at once, because the wait below serves the process and not the socket.
        socket.flush();
    }
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(5000)) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        // Also waits after kill(), since the profile directory is removed when the members are
        // destroyed, and the process should have ended by then.
        process.waitForFinished();
    }
}

bool DevToolsBrowser::start(QString *error)
{
    QStringList arguments{QStringLiteral("--headless"),
                          QStringLiteral("--disable-gpu"),
                          QStringLiteral("--disable-quic"),
                          QStringLiteral("--no-first-run"),
                          QStringLiteral("--disable-background-networking"),
                          QStringLiteral("--disable-component-update"),
                          QStringLiteral("--disable-sync"),
                          QStringLiteral("--user-data-dir=") + profile.path(),
                          QStringLiteral("--remote-debugging-address=127.0.0.1"),
                          QStringLiteral("--remote-debugging-port=0"),
                          QStringLiteral("about:blank")};
    // Chromium's sandbox refuses to run as root; elsewhere it stays on.
    if (geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    process.setProgram(executable());
    process.setArguments(arguments);
    // Its own log (D-Bus, GPU probing) is noise here; the page's messages come over the protocol.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted()) {
        *error = QStringLiteral("cannot start %1: %2").arg(process.program(), process.errorString());
        return false;
    }

    // Chromium writes the port it chose and the browser's path into its profile.
    QFile portFile(profile.filePath(QStringLiteral("DevToolsActivePort")));
    QByteArrayList lines;
    // Polls while events are processed, as the file appears some time after the process has
    // started.
    const bool written = QTest::qWaitFor(
        [&] {
            if (!portFile.open(QIODevice::ReadOnly))
                return false;
            lines = portFile.readAll().split('\n');
            portFile.close();
            return lines.size() >= 2 && !lines.at(1).isEmpty();
        },
        answerTimeoutMs);
    if (!written) {
        *error = QStringLiteral("the browser wrote no DevToolsActivePort");
        return false;
    }

    // Connected before the socket opens, so that no message can arrive unheard.
    connect(&socket, &QWebSocket::textMessageReceived, this, &DevToolsBrowser::receive);
    // A screenshot comes as base64 in a single message, a third larger than the PNG itself, hence
    // the generous limit of 256 MiB.
    socket.setMaxAllowedIncomingMessageSize(256 * 1024 * 1024);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                         .arg(QString::fromLatin1(lines.at(0).trimmed()), QString::fromLatin1(lines.at(1).trimmed()))));
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, answerTimeoutMs)) {
        *error = QStringLiteral("cannot connect to the browser: %1").arg(socket.errorString());
        return false;
    }
    return true;
}

// Slots run while this waits and may make calls of their own. Each call takes only the answer with
// its own id, so nested calls do not mix up their results.
QJsonObject DevToolsBrowser::call(const QString &method, const QJsonObject &params, const QString &sessionId)
{
    const int id = ++lastId;
    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty())
        message.insert(QStringLiteral("sessionId"), sessionId);
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));

    // An answer that comes after the timeout stays under its id, which later calls do not use, so
    // it cannot be taken for theirs.
    if (!QTest::qWaitFor([&] { return answers.contains(id); }, answerTimeoutMs))
        return {{QStringLiteral("error"), QStringLiteral("no answer to %1").arg(method)}};
    const QJsonObject answer = answers.take(id);
    if (answer.contains(QLatin1String("error")))
        return {{QStringLiteral("error"), answer.value(QLatin1String("error"))}};
    return answer.value(QLatin1String("result")).toObject();
}

// An answer is only stored here, for the waiting call to find at its next check. An event reaches
// directly connected slots before this returns, thus possibly in the middle of a call.
void DevToolsBrowser::receive(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (object.contains(QLatin1String("id"))) {
        answers.insert(object.value(QLatin1String("id")).toInt(), object);
        return;
    }
    Q_EMIT eventArrived(object.value(QLatin1String("sessionId")).toString(),
                        object.value(QLatin1String("method")).toString(),
                        object.value(QLatin1String("params")).toObject());
}
