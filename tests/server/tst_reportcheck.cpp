// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "ingest/reportcheck.h"
#include "testenvironment.h"

#include <QtTest/QTest>

using namespace mirelo::server;

// Passes byte strings to checkReport() and checks both fields of what it returns. For accepted
// input, error must be empty and json must hold the report without the white space between its
// tokens; for refused input, error must contain a given phrase and json must be empty. Each
// _data() function builds a table, and Qt Test runs the function of the same name once for each
// row. The rows share no state, so one can be added or removed without regard to the others.
class tst_ReportCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("stored");
        QTest::addRow("empty object") << QByteArray(" {\n} \n") << QByteArray("{}");
        QTest::addRow("indented, order kept") << QByteArray(
            "{\n    \"z\": {\n        \"value\": 1\n    },\n    \"a\": [ {\"x\": true}, {\"y\": null} ]\n}\n")
                                              << QByteArray(R"({"z":{"value":1},"a":[{"x":true},{"y":null}]})");
        QTest::addRow("spaces in strings kept")
            << QByteArray(R"({"a b" : " c  d "})") << QByteArray(R"({"a b":" c  d "})");
        // These must come back digit for digit. Read into a double and printed again, 12.50 would
        // lose its zero and the 21-digit integer its last digits.
        QTest::addRow("numbers as sent") << QByteArray(R"({"n":[0,-0,12.50,1e3,-2.5E-7,123456789012345678901]})")
                                         << QByteArray(R"({"n":[0,-0,12.50,1e3,-2.5E-7,123456789012345678901]})");
        const QByteArray escapes = "{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83D\\uDE00\"}";
        QTest::addRow("escapes") << escapes << escapes;
        QTest::addRow("UTF-8") << QByteArray("{\"s\":\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\"}")
                               << QByteArray("{\"s\":\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\"}");
        // The object is itself a level, so maximumReportDepth - 1 arrays inside it reach the limit
        // exactly.
        QTest::addRow("deepest allowed") << QByteArray("{\"a\":" + QByteArray(maximumReportDepth - 1, '[')
                                                       + QByteArray(maximumReportDepth - 1, ']') + "}")
                                         << QByteArray("{\"a\":" + QByteArray(maximumReportDepth - 1, '[')
                                                       + QByteArray(maximumReportDepth - 1, ']') + "}");
    }
    void accepted()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, stored);
        const CheckedReport checked = checkReport(std::string_view(body.constData(), size_t(body.size())));
        QCOMPARE(QString::fromStdString(checked.error), QString());
        QCOMPARE(QByteArray::fromStdString(checked.json), stored);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const auto row = [](const char *name, const QByteArray &body, const char *error) {
            QTest::addRow("%s", name) << body << QString::fromUtf8(error);
        };
        row("empty", "", "not a JSON object");
        row("array", "[{}]", "not a JSON object");
        row("string", "\"{}\"", "not a JSON object");
        row("text after the object", "{} {}", "text after its end");
        row("unclosed object", "{\"a\":1", "\",\" or \"}\" was expected");
        row("trailing comma", "{\"a\":1,}", "a member name was expected");
        row("unquoted name", "{a:1}", "a member name was expected");
        row("missing colon", "{\"a\" 1}", "\":\" was expected");
        row("unclosed array", "{\"a\":[1,2}", "\",\" or \"]\" was expected");
        row("unknown word", "{\"a\":nul}", "an unknown word");
        row("single quotes", "{\"a\":'x'}", "a value was expected");
        row("leading plus", "{\"a\":+1}", "a value was expected");
        // The zero is a complete number, so the complaint is about the 1 that follows it.
        row("leading zero", "{\"a\":01}", "\",\" or \"}\" was expected");
        row("bare point", "{\"a\":1.}", "digits were expected after");
        row("empty exponent", "{\"a\":1e}", "digits were expected in the exponent");
        row("NaN", "{\"a\":NaN}", "a value was expected");
        row("unclosed string", "{\"a\":\"x}", "a string is not closed");
        row("raw newline in string", "{\"a\":\"x\ny\"}", "a control character");
        // The length is given because a QByteArray made from the bare literal would end at the
        // NUL, the very byte this row is about.
        row("NUL in string", QByteArray("{\"a\":\"x\0y\"}", 10), "a control character");
        row("unknown escape", "{\"a\":\"\\x41\"}", "an unknown escape");
        row("short unicode escape", "{\"a\":\"\\u12\"}", "four hexadecimal digits");
        row("lone continuation byte", "{\"a\":\"\x80\"}", "invalid UTF-8");
        // C0 AF spells "/" in two bytes, where UTF-8 allows just the one-byte form.
        row("overlong form", "{\"a\":\"\xc0\xaf\"}", "invalid UTF-8");
        // ED A0 80 would decode to U+D800, half of a surrogate pair and no character of its own.
        row("encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}", "invalid UTF-8");
        row("cut-off sequence", "{\"a\":\"\xe6\x97\"}", "invalid UTF-8");
        // F4 90 80 80 would decode to U+110000, the first value past the end of Unicode.
        row("beyond U+10FFFF", "{\"a\":\"\xf4\x90\x80\x80\"}", "invalid UTF-8");
        // E9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence, and a quote follows.
        row("Latin-1", "{\"a\":\"caf\xe9\"}", "invalid UTF-8");
        // The object and maximumReportDepth arrays make one level more than the limit. The message
        // spells out 32, so a change of the constant must change this text too.
        row("one level too deep",
            "{\"a\":" + QByteArray(maximumReportDepth, '[') + QByteArray(maximumReportDepth, ']') + "}",
            "nests deeper than 32 levels");
        // The brackets are never closed, yet the depth must be what is reported: the check has to
        // stop at the limit, not go on to the end of the input.
        row("far too deep", "{\"a\":" + QByteArray(100000, '['), "nests deeper than 32 levels");
    }
    void refused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const CheckedReport checked = checkReport(std::string_view(body.constData(), size_t(body.size())));
        QVERIFY2(QString::fromStdString(checked.error).contains(error), checked.error.c_str());
        QVERIFY(checked.json.empty());
    }
};

MIRELO_TEST_MAIN(tst_ReportCheck)
#include "tst_reportcheck.moc"
