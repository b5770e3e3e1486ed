// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "providertest.h"
#include "testenvironment.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaProperty>
#include <QtTest/QTest>

using namespace Vantora;

namespace {

const QUuid someUuid = QUuid::fromString(QStringLiteral("{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}"));

SurveyInfo survey(const QUuid &uuid, const QUrl &url, const QString &target)
{
    SurveyInfo info;
    info.setUuid(uuid);
    info.setUrl(url);
    info.setTarget(target);
    return info;
}

} // namespace

class tst_SurveyInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    void defaults()
    {
        const SurveyInfo info;
        QVERIFY(!info.isValid());
        QVERIFY(info.uuid().isNull());
        QVERIFY(info.url().isEmpty());
        QVERIFY(info.target().isEmpty());
    }

    void validity_data()
    {
        QTest::addColumn<QUuid>("uuid");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("valid");

        const QUrl address(QStringLiteral("https://survey.example.com/s"));
        QTest::addRow("uuid and url") << someUuid << address << true;
        QTest::addRow("relative url") << someUuid << QUrl(QStringLiteral("s?x=1")) << true;
        QTest::addRow("no uuid") << QUuid() << address << false;
        QTest::addRow("empty url") << someUuid << QUrl() << false;
        QTest::addRow("invalid url") << someUuid << QUrl(QStringLiteral("http://[::1")) << false;
    }

    void validity()
    {
        QFETCH(QUuid, uuid);
        QFETCH(QUrl, url);
        QFETCH(bool, valid);

        QCOMPARE(survey(uuid, url, QString()).isValid(), valid);
    }

    void copiesShareUntilChanged()
    {
        const SurveyInfo original =
            survey(someUuid, QUrl(QStringLiteral("https://a.example.com")), QStringLiteral("a.b == 1"));
        SurveyInfo copy = original;
        SurveyInfo assigned;
        assigned = original;
        copy.setTarget(QStringLiteral("c.d == 2"));
        assigned.setUuid(QUuid());
        assigned.setUrl(QUrl());

        QCOMPARE(original.target(), QStringLiteral("a.b == 1"));
        QCOMPARE(original.uuid(), someUuid);
        QCOMPARE(original.url(), QUrl(QStringLiteral("https://a.example.com")));
        QCOMPARE(copy.target(), QStringLiteral("c.d == 2"));
        QCOMPARE(copy.uuid(), someUuid);
        QVERIFY(!assigned.isValid());
        QCOMPARE(assigned.target(), QStringLiteral("a.b == 1"));
    }

    void gadget()
    {
        const QMetaObject &meta = SurveyInfo::staticMetaObject;
        const QList<QPair<QByteArray, QMetaType>> expected = {
            {"isValid", QMetaType::fromType<bool>()},
            {"url", QMetaType::fromType<QUrl>()},
            {"target", QMetaType::fromType<QString>()},
            {"uuid", QMetaType::fromType<QUuid>()},
        };
        QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
        const SurveyInfo info =
            survey(someUuid, QUrl(QStringLiteral("https://a.example.com")), QStringLiteral("a.b == 1"));
        const QVariantList values = {true, QUrl(QStringLiteral("https://a.example.com")), QStringLiteral("a.b == 1"),
                                     QVariant::fromValue(someUuid)};
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaProperty property = meta.property(meta.propertyOffset() + i);
            QCOMPARE(QByteArray(property.name()), expected.at(i).first);
            QCOMPARE(property.metaType(), expected.at(i).second);
            QVERIFY(!property.isWritable());
            QCOMPARE(property.readOnGadget(&info), values.at(i));
        }
    }

    void metaType()
    {
        // The provider registers the type for signals, QVariants and QML.
        Provider provider;
        const QMetaType type = QMetaType::fromName("Vantora::SurveyInfo");
        QVERIFY(type.isValid());
        QCOMPARE(type, QMetaType::fromType<SurveyInfo>());

        const QVariant variant =
            QVariant::fromValue(survey(someUuid, QUrl(QStringLiteral("https://a.example.com")), QStringLiteral("t")));
        QCOMPARE(variant.metaType(), type);
        QCOMPARE(variant.value<SurveyInfo>().uuid(), someUuid);
        QCOMPARE(variant.value<SurveyInfo>().target(), QStringLiteral("t"));
    }

    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QUuid>("uuid");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("target");

        const QUrl address(QStringLiteral("https://survey.example.com/s"));
        const QByteArray url = "\"url\": \"https://survey.example.com/s\"";
        const auto offer = [&](const QByteArray &members) { return "{" + members + "}"; };

        QTest::addRow("complete offer") << offer("\"uuid\": \"{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}\", " + url
                                                 + ", \"target\": \"a.b == 1\"")
                                        << someUuid << address << QStringLiteral("a.b == 1");
        QTest::addRow("uuid without braces")
            << offer("\"uuid\": \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e\", " + url) << someUuid << address << QString();
        QTest::addRow("uuid in capitals") << offer("\"uuid\": \"{6A5B7D1E-58B2-4C1F-9E57-0F3A2B1C4D5E}\", " + url)
                                          << someUuid << address << QString();
        QTest::addRow("uuid that is no UUID")
            << offer("\"uuid\": \"survey-17\", " + url) << QUuid() << address << QString();
        QTest::addRow("uuid with one brace")
            << offer("\"uuid\": \"{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e\", " + url) << QUuid() << address << QString();
        QTest::addRow("uuid with a closing brace only")
            << offer("\"uuid\": \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}\", " + url) << QUuid() << address << QString();
        QTest::addRow("uuid with text after it")
            << offer("\"uuid\": \"6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e-1\", " + url) << QUuid() << address << QString();
        QTest::addRow("uuid with a bad digit")
            << offer("\"uuid\": \"{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5g}\", " + url) << QUuid() << address << QString();
        QTest::addRow("uuid of the wrong type") << offer("\"uuid\": 17, " + url) << QUuid() << address << QString();
        QTest::addRow("url parsed leniently")
            << offer("\"url\": \"https://survey.example.com/s?q=a b&p=%zz\"") << QUuid()
            << QUrl(QStringLiteral("https://survey.example.com/s?q=a%20b&p=%25zz"), QUrl::StrictMode) << QString();
        QTest::addRow("url of the wrong type")
            << offer("\"url\": [\"https://survey.example.com/s\"]") << QUuid() << QUrl() << QString();
        QTest::addRow("target of the wrong type")
            << offer(url + ", \"target\": {\"a\": 1}") << QUuid() << address << QString();
        QTest::addRow("null members") << offer("\"uuid\": null, \"url\": null, \"target\": null") << QUuid() << QUrl()
                                      << QString();
        QTest::addRow("empty offer") << offer("") << QUuid() << QUrl() << QString();
    }

    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QUuid, uuid);
        QFETCH(QUrl, url);
        QFETCH(QString, target);

        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const SurveyInfo info = SurveyInfo::fromJson(object);
        QCOMPARE(info.uuid(), uuid);
        QCOMPARE(info.url(), url);
        QCOMPARE(info.target(), target);
        QCOMPARE(info.isValid(), !uuid.isNull() && url.isValid());
    }
};

MIRELO_TEST_MAIN(tst_SurveyInfo)
#include "tst_surveyinfo.moc"
