// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "provider/provider_p.h"

#include <MireloCore/provider.h>

using namespace Vantora;

class tst_SubmissionUrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::TestEnvironment::clearStorage(); }

    void endpoint_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("expected");

        const QString id = QStringLiteral("c.b.a.app");
        QTest::addRow("path without slash")
            << "http://example.com/fb" << id << "http://example.com/fb/receiver/submit/c.b.a.app";
        QTest::addRow("path with slash") << "http://example.com/fb/" << id
                                         << "http://example.com/fb/receiver/submit/c.b.a.app";
        QTest::addRow("empty path") << "http://example.com" << id << "http://example.com/receiver/submit/c.b.a.app";
        QTest::addRow("root path") << "http://example.com/" << id << "http://example.com/receiver/submit/c.b.a.app";
        QTest::addRow("scheme, port and query kept")
            << "https://example.com:8443/fb?key=a%20b&x=1" << id
            << "https://example.com:8443/fb/receiver/submit/c.b.a.app?key=a%20b&x=1";
        QTest::addRow("user and fragment kept") << "http://user:secret@example.com/fb#part" << id
                                                << "http://user:secret@example.com/fb/receiver/submit/c.b.a.app#part";
        QTest::addRow("encoded path") << "http://example.com/feed%20back" << id
                                      << "http://example.com/feed%20back/receiver/submit/c.b.a.app";
        QTest::addRow("non-ASCII path") << QStringLiteral("http://example.com/r\u00fcckmeldung") << id
                                        << "http://example.com/r%C3%BCckmeldung/receiver/submit/c.b.a.app";
        QTest::addRow("encoded slash decoded")
            << "http://example.com/a%2Fb" << id << "http://example.com/a/b/receiver/submit/c.b.a.app";
        QTest::addRow("identifier needing encoding") << "http://example.com/fb"
                                                     << "my app#1?"
                                                     << "http://example.com/fb/receiver/submit/my%20app%231%3F";
    }

    void endpoint()
    {
        QFETCH(QString, server);
        QFETCH(QString, product);
        QFETCH(QString, expected);
        Provider provider;
        provider.setProductIdentifier(product);
        provider.setFeedbackServer(QUrl(server));
        QCOMPARE(ProviderPrivate::get(&provider)->submissionUrl().toString(QUrl::FullyEncoded), expected);
    }
};

MIRELO_TEST_MAIN(tst_SubmissionUrl)
#include "tst_submissionurl.moc"
