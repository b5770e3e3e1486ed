// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "provider/report_p.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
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
    // A row needs only a name and a value: matchesQtsConversion() works out the expected result
    // itself with Qt's own conversion.
    void matchesQtsConversion_data()
    {
        QTest::addColumn<QVariant>("value");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::addRow("true") << QVariant(true);
        QTest::addRow("int") << QVariant(-42);
        QTest::addRow("int max") << QVariant(std::numeric_limits<int>::max());
        // 2^53 + 1 is the first whole number a double cannot hold; a conversion by way of double
        // would give 9007199254740992.
        QTest::addRow("long long beyond double") << QVariant(Q_INT64_C(9007199254740993));
        QTest::addRow("unsigned") << QVariant(4000000000u);
        // 2^64 - 1 lies above the signed 64-bit range, so a plain cast to qint64 would turn it
        // into -1.
        QTest::addRow("unsigned long long max") << QVariant(std::numeric_limits<quint64>::max());
        QTest::addRow("integral double") << QVariant(3.0);
        QTest::addRow("fraction") << QVariant(1 / 7.0);
        // Compares equal to 0.0, so a comparison of numbers does not notice a lost sign.
        QTest::addRow("negative zero") << QVariant(-0.0);
        QTest::addRow("huge double") << QVariant(1e300);
        // The smallest positive double; halving it gives zero.
        QTest::addRow("tiny double") << QVariant(5e-324);
        // The whole doubles from here to 1e19 lie on both sides of two limits: 2^53, about
        // 9.007e15, between 1e15 and 9.5e15, and 2^63, about 9.22e18, between 1e16 and 1e19. Past
        // the second one the value no longer fits a qint64.
        QTest::addRow("1e21") << QVariant(1e21);
        QTest::addRow("1e20") << QVariant(1e20);
        QTest::addRow("1e15") << QVariant(1e15);
        QTest::addRow("-1e15") << QVariant(-1e15);
        QTest::addRow("9.5e15") << QVariant(9.5e15);
        QTest::addRow("-9.5e15") << QVariant(-9.5e15);
        QTest::addRow("1e16") << QVariant(1e16);
        QTest::addRow("1e19") << QVariant(1e19);
        // Exactly the smallest qint64, so it still fits, whereas positive 2^63 would not.
        QTest::addRow("-2^63") << QVariant(-9223372036854775808.0);
        QTest::addRow("1e-7") << QVariant(1e-7);
        QTest::addRow("whole double") << QVariant(123.0);
        // This is 1 + 2^-52, the next double after 1. It takes all 17 significant digits to write;
        // with 16 it would read back as 1.
        QTest::addRow("just above one") << QVariant(1.0000000000000002);
        QTest::addRow("2^53") << QVariant(9007199254740992.0);
        QTest::addRow("-2^53") << QVariant(-9007199254740992.0);
        QTest::addRow("0.1") << QVariant(0.1);
        QTest::addRow("largest double") << QVariant(std::numeric_limits<double>::max());
        QTest::addRow("negative fraction") << QVariant(-1234.5678e-10);
        QTest::addRow("int min") << QVariant(std::numeric_limits<int>::min());
        QTest::addRow("long long min") << QVariant(std::numeric_limits<qint64>::min());
        QTest::addRow("long long max") << QVariant(std::numeric_limits<qint64>::max());
        // JSON has no number for NaN or the infinities; Qt writes null for them.
        QTest::addRow("NaN") << QVariant(nan);
        QTest::addRow("infinity") << QVariant(-infinity);
        // Widened to double this is about 0.10000000149, not the 0.1 of the row above.
        QTest::addRow("float") << QVariant(0.1f);
        QTest::addRow("empty string") << QVariant(QStringLiteral(""));
        QTest::addRow("null string") << QVariant(QString());
        QTest::addRow("escapes and non-ASCII") << QVariant(QStringLiteral("\"a\\b\"\n\t\u00e9\u4e2d\U0001F600\x01"));
        // Collects U+0000 to U+001F, the characters JSON requires to be escaped. Appending them
        // one by one keeps the leading NUL as part of the string.
        QString controls;
        for (char16_t c = 0; c < 0x20; ++c)
            controls += QChar(c);
        // JSON lets U+007F and the punctuation stand unescaped, so any escaping here has to be the
        // same as Qt's.
        QTest::addRow("control characters") << QVariant(controls + QChar(0x7f) + QStringLiteral("/'<>&"));
        // The first and last characters of each UTF-8 length: U+0080 and U+07FF take two bytes,
        // U+0800 and U+FFFF three, U+10000 and U+10FFFF four.
        QTest::addRow("two-, three- and four-byte UTF-8")
            << QVariant(QStringLiteral("\u0080\u07ff\u0800\uffff\ufffe\U00010000\U0010FFFF"));
        // A high surrogate followed by a letter, a low one with no high one before it, and a high
        // one at the very end, where there is no next unit to look at.
        QTest::addRow("lone surrogates") << QVariant(QString(QChar(0xd800)) + QChar(u'x') + QChar(0xdc00)
                                                     + QChar(0xdbff));
        // As UTF-8 JSON the three stretches take 9000, 6000 and 3000 bytes: three per ideograph,
        // two per escaped quote, one per letter. A buffer sized by the 9000 characters would be
        // too small.
        QTest::addRow("text longer than the writer's first buffer") << QVariant(
            QString(3000, QChar(0x4e2d)) + QString(3000, QLatin1Char('"')) + QString(3000, QLatin1Char('a')));
        QTest::addRow("surrogates reversed") << QVariant(QString(QChar(0xdc00)) + QChar(0xd800));
        // U+1F600 begins with the unit 0xD83D, so it sorts before U+E000 by UTF-16 units but after
        // it by code points. The last key needs escaping itself.
        QTest::addRow("non-ASCII keys") << QVariant(QVariantMap{{QStringLiteral("\ue000"), 1},
                                                                {QStringLiteral("\U0001F600"), 2},
                                                                {QStringLiteral("\u00e9"), 3},
                                                                {QStringLiteral("Z\"\n"), 4}});
        QTest::addRow("invalid") << QVariant();
        QTest::addRow("null pointer") << QVariant::fromValue(nullptr);
        // The length is given because the first byte is NUL; without it the array would end there
        // and be empty.
        QTest::addRow("byte array") << QVariant(QByteArray("\x00\xff bytes", 8));
        QTest::addRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        QTest::addRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 22), QTime(11, 33), QTimeZone::utc()));
        QTest::addRow("url") << QVariant(QUrl(QStringLiteral("https://example.org/a b")));
        QTest::addRow("uuid") << QVariant(QUuid::fromString(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}")));
        QTest::addRow("hash") << QVariant(QVariantHash{{QStringLiteral("k"), 1}});
        QTest::addRow("json object") << QVariant(QJsonObject{{QStringLiteral("k"), 1.5}});
        // Puts NaN, a byte array and empty containers below the first level, where only a
        // conversion that recurses reaches them.
        QTest::addRow("nested") << QVariant(
            QVariantMap{{QStringLiteral("list"),
                         QVariantList{1, 2.5, QStringLiteral("x"), QVariantMap{{QStringLiteral("deep"), nan}}}},
                        {QStringLiteral("map"),
                         QVariantMap{{QStringLiteral("bytes"), QByteArray("b")}, {QStringLiteral("on"), false}}},
                        {QStringLiteral("empty map"), QVariantMap()},
                        {QStringLiteral("empty list"), QVariantList()}});
    }

    void matchesQtsConversion()
    {
        QFETCH(QVariant, value);
        // "other" sorts before "value", so the value is the last member here, while in the list
        // below it is the first element.
        const QVariantMap map{{QStringLiteral("value"), value}, {QStringLiteral("other"), 1}};
        const QJsonValue fromMap = Report::sourceValueAsJson(map);
        const QJsonObject expectedObject = QJsonObject::fromVariantMap(map);
        QCOMPARE(fromMap, QJsonValue(expectedObject));
        // Equal JSON values do not prove equal text, so the written bytes are compared as well.
        QCOMPARE(QJsonDocument(fromMap.toObject()).toJson(), QJsonDocument(expectedObject).toJson());

        const QVariantList list{value, QStringLiteral("other")};
        const QJsonValue fromList = Report::sourceValueAsJson(list);
        const QJsonArray expectedArray = QJsonArray::fromVariantList(list);
        QCOMPARE(fromList, QJsonValue(expectedArray));
        QCOMPARE(QJsonDocument(fromList.toArray()).toJson(), QJsonDocument(expectedArray).toJson());

        // The body sent has Qt's bytes.
        Report report;
        // Added as "map" then "list", although a JSON object writes "list" first; toJson() must
        // not depend on the order of the entries.
        report.entries.push_back({QStringLiteral("map"), fromMap, Provider::BasicSystemInformation, {}});
        report.entries.push_back({QStringLiteral("list"), fromList, Provider::BasicSystemInformation, {}});
        const QJsonObject expectedReport{{QStringLiteral("map"), expectedObject},
                                         {QStringLiteral("list"), expectedArray}};
        // QJsonDocument::toJson() indents by default, so the report has to match its line breaks
        // and indentation too.
        QCOMPARE(report.toJson(), QJsonDocument(expectedReport).toJson());
    }

    // Identifiers in the order of a JSON object's keys, the last entry of one identifier
    // winning, as inserting them into a QJsonObject does.
    void reportMembers_data()
    {
        QTest::addColumn<QStringList>("ids");
        // The loop in reportMembers() does not run for this row, so the report must be written
        // like an empty object.
        QTest::addRow("none") << QStringList();
        QTest::addRow("one") << QStringList{QStringLiteral("a")};
        QTest::addRow("unsorted") << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")};
        // Entries 0 to 4 are b, a, b, a, b, so what remains is "a" with entry 3 and "b" with entry
        // 4.
        QTest::addRow("repeated") << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"),
                                                 QStringLiteral("a"), QStringLiteral("b")};
        QTest::addRow("non-ASCII and escapes") << QStringList{QStringLiteral("\ue000"), QStringLiteral("\U0001F600"),
                                                              QStringLiteral("a\"b"), QStringLiteral("A")};
    }

    void reportMembers()
    {
        QFETCH(QStringList, ids);
        Report report;
        QJsonObject expected;
        for (int i = 0; i < ids.size(); ++i) {
            // The index tells which of several entries with one identifier was kept.
            const QVariantMap value{{QStringLiteral("entry"), i}, {QStringLiteral("empty"), QVariantList()}};
            report.entries.push_back(
                {ids.at(i), Report::sourceValueAsJson(value), Provider::BasicSystemInformation, {}});
            expected.insert(ids.at(i), QJsonObject::fromVariantMap(value));
        }
        QCOMPARE(report.toJson(), QJsonDocument(expected).toJson());
    }
};

MIRELO_TEST_MAIN(tst_ReportValue)
#include "tst_reportvalue.moc"
