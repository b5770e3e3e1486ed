// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_DEVTOOLSPAGE_H
#define MIRELO_TESTS_DEVTOOLSPAGE_H

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class DevToolsBrowser;

//! One network request the page made: its address and its headers.
struct PageRequest
{
    QUrl url;
    QJsonObject headers;
};

/*! A fresh tab of a DevToolsBrowser (its own sessionStorage) that records what a page test
 *  checks: console errors, uncaught exceptions, the browser's own error log (failed loads,
 *  refused scripts) and every request the page sends.
 */
class DevToolsPage : public QObject
{
    Q_OBJECT
public:
    DevToolsPage(DevToolsBrowser &browser, int width, int height);
    ~DevToolsPage() override;

    bool isOpen() const { return !sessionId.isEmpty(); }
    void navigate(const QUrl &url);

    //! The value of a JavaScript expression (promises are awaited); an exception gives
    //! the string "exception: " and its description.
    QJsonValue evaluate(const QString &expression);

    //! The visible part of the page as PNG.
    QByteArray screenshot();

    QStringList errors;
    QList<PageRequest> requests;

private:
    void record(const QString &session, const QString &method, const QJsonObject &params);

    DevToolsBrowser &browser;
    QString targetId;
    QString sessionId;
};

#endif
