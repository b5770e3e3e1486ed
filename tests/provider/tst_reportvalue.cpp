#include "testenvironment.h"

#include "provider/report_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtTest/QTest>

#include <limits>

using namespace Vantora;

// A source's value goes into the report exactly as Qt's own conversion makes it, whatever
// it holds and however deep.
class tst_ReportValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesQtsConversion_data()
    {
        QTest::addColumn<QVariant>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::addRow("true") << QVariant(true);
        QTest::addRow("int") << QVariant(-42);
        QTest::addRow("int max") << QVariant(std::numeric_limits<int>::max());
        QTest::addRow("long long beyond double") << QVariant(Q_INT64_C(9007199254740993));
        QTest::addRow("unsigned") << QVariant(4000000000u);
        QTest::addRow("unsigned long long max") << QVariant(std::numeric_limits<quint64>::max());
        QTest::addRow("integral double") << QVariant(3.0);
        QTest::addRow("fraction") << QVariant(1 / 7.0);
        QTest::addRow("negative zero") << QVariant(-0.0);
        QTest::addRow("huge double") << QVariant(1e300);
        QTest::addRow("tiny double") << QVariant(5e-324);
        QTest::addRow("NaN") << QVariant(nan);
        QTest::addRow("infinity") << QVariant(-infinity);
        QTest::addRow("float") << QVariant(0.1f);
        QTest::addRow("empty string") << QVariant(QStringLiteral(""));
        QTest::addRow("null string") << QVariant(QString());
        QTest::addRow("escapes and non-ASCII") << QVariant(QStringLiteral("\"a\\b\"\n\t\u00e9\u4e2d\U0001F600\x01"));
        QTest::addRow("invalid") << QVariant();
        QTest::addRow("null pointer") << QVariant::fromValue(nullptr);
        QTest::addRow("byte array") << QVariant(QByteArray("\x00\xff bytes", 8));
        QTest::addRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QTest::addRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 22), QTime(11, 33), Qt::UTC));
        QTest::addRow("url") << QVariant(QUrl(QStringLiteral("https://example.org/a b")));
        QTest::addRow("uuid") << QVariant(QUuid::fromString(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")));
        QTest::addRow("hash") << QVariant(QVariantHash{{QStringLiteral("k"), 1}});
        QTest::addRow("json object") << QVariant(QJsonObject{{QStringLiteral("k"), 1.5}});
        QTest::addRow("nested") << QVariant(QVariantMap{
            {QStringLiteral("list"), QVariantList{1, 2.5, QStringLiteral("x"), QVariantMap{{QStringLiteral("deep"), nan}}}},
            {QStringLiteral("map"), QVariantMap{{QStringLiteral("bytes"), QByteArray("b")}, {QStringLiteral("on"), false}}},
            {QStringLiteral("empty map"), QVariantMap()},
            {QStringLiteral("empty list"), QVariantList()}});
    }

    void matchesQtsConversion()
    {
        QFETCH(QVariant, value);
        const QVariantMap map{{QStringLiteral("value"), value}, {QStringLiteral("other"), 1}};
        const QJsonValue fromMap = Report::reportValue(map);
        const QJsonObject expectedObject = QJsonObject::fromVariantMap(map);
        QCOMPARE(fromMap, QJsonValue(expectedObject));
        QCOMPARE(QJsonDocument(fromMap.toObject()).toJson(), QJsonDocument(expectedObject).toJson());

        const QVariantList list{value, QStringLiteral("other")};
        const QJsonValue fromList = Report::reportValue(list);
        const QJsonArray expectedArray = QJsonArray::fromVariantList(list);
        QCOMPARE(fromList, QJsonValue(expectedArray));
        QCOMPARE(QJsonDocument(fromList.toArray()).toJson(), QJsonDocument(expectedArray).toJson());
    }
};

MIRELO_TEST_MAIN(tst_ReportValue)
#include "tst_reportvalue.moc"
