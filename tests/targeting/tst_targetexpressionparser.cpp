#include "stdoutcapture.h"
#include "testenvironment.h"

#include "targeting/targetexpressionnode.h"
#include "targeting/targetexpressionparser.h"

#include "targetexpressiongrammar.h"
#define YYSTYPE TARGETEXPRESSIONSTYPE
#include "targetexpressionscanner.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace Vantora;
using MireloTest::captureStdout;

namespace {

// The scanner's tokens, one line each: a kind and its value.
QByteArray describeToken(int token, const TARGETEXPRESSIONSTYPE &value)
{
    const auto text = [](QByteArray *bytes) {
        const std::unique_ptr<QByteArray> owned(bytes);
        return *owned;
    };
    switch (token) {
    case TOKEN_FLOAT:
        // Qt writes a negative zero without its sign.
        if (value.real == 0 && std::signbit(value.real))
            return "float -0";
        return "float " + QByteArray::number(value.real, 'g', QLocale::FloatingPointShortest);
    case TOKEN_INTEGER:
        return "int " + QByteArray::number(value.integer);
    case TOKEN_STRING:
        return "string \"" + text(value.text) + '"';
    case TOKEN_IDENTIFIER:
        return "identifier " + text(value.text);
    case TOKEN_BOOLEAN:
        return value.boolean ? "bool true" : "bool false";
    case TOKEN_AND:
        return "&&";
    case TOKEN_OR:
        return "||";
    case TOKEN_EQUAL:
        return "==";
    case TOKEN_NOT_EQUAL:
        return "!=";
    case TOKEN_GREATER:
        return ">";
    case TOKEN_GREATER_OR_EQUAL:
        return ">=";
    case TOKEN_LESS:
        return "<";
    case TOKEN_LESS_OR_EQUAL:
        return "<=";
    default:
        return token < 128 ? QByteArray(1, char(token)) : "token " + QByteArray::number(token);
    }
}

QByteArrayList scan(const QByteArray &input, QByteArray *output)
{
    QByteArrayList tokens;
    *output = captureStdout([&] {
        yyscan_t scanner;
        if (targetexpressionlex_init(&scanner) != 0)
            return;
        targetexpression_scan_bytes(input.constData(), int(input.size()), scanner);
        TARGETEXPRESSIONSTYPE value;
        while (const int token = targetexpressionlex(&value, scanner))
            tokens.append(describeToken(token, value));
        targetexpressionlex_destroy(scanner);
    });
    return tokens;
}

const char *const kindNames[] = {"Literal", "SourceField", "ListItemField", "MapEntryField", "And", "Or",
                                 "Equal", "NotEqual", "Less", "LessOrEqual", "Greater", "GreaterOrEqual"};

/*! The tree in one line: operands as they are written (literals with their type), other
 *  nodes as Kind(left, right). A field that a node of its kind must not have shows as "!".
 */
QString dump(const TargetExpressionNode *node)
{
    if (!node)
        return QStringLiteral("null");
    const QVariant value = node->value();
    const bool isOperand = node->kind() <= TargetExpressionNode::MapEntryField;
    const bool isReference = isOperand && node->kind() != TargetExpressionNode::Literal;
    QString misplaced;
    if (isOperand == (node->left() || node->right()))
        misplaced += QStringLiteral("!children");
    if (isReference == (node->source().isEmpty() || node->element().isEmpty()))
        misplaced += QStringLiteral("!names");

    const QString reference = node->source() + QStringLiteral("%1.") + node->element();
    switch (node->kind()) {
    case TargetExpressionNode::Literal:
        if (value.typeId() == QMetaType::QString)
            return QStringLiteral("string \"%1\"").arg(value.toString()) + misplaced;
        if (value.typeId() == QMetaType::Double)
            return QStringLiteral("double ") + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest) + misplaced;
        return QString::fromLatin1(value.typeName()) + QLatin1Char(' ') + value.toString() + misplaced;
    case TargetExpressionNode::SourceField:
        return reference.arg(value.isValid() ? QStringLiteral("!value") : QString()) + misplaced;
    case TargetExpressionNode::ListItemField:
        return reference.arg(value.typeId() == QMetaType::Int ? QStringLiteral("[%1]").arg(value.toInt()) : QStringLiteral("!value"))
            + misplaced;
    case TargetExpressionNode::MapEntryField:
        return reference.arg(value.typeId() == QMetaType::QString ? QStringLiteral("[\"%1\"]").arg(value.toString()) : QStringLiteral("!value"))
            + misplaced;
    default:
        if (value.isValid() || !node->source().isEmpty() || !node->element().isEmpty())
            misplaced += QStringLiteral("!fields");
        return QStringLiteral("%1(%2, %3)%4")
            .arg(QLatin1String(kindNames[node->kind()]), dump(node->left()), dump(node->right()), misplaced);
    }
}

struct ParseResult
{
    bool parsed;
    QString tree;
    QByteArray output;
};

ParseResult parse(const QString &text)
{
    TargetExpressionParser parser;
    ParseResult result;
    result.output = captureStdout([&] { result.parsed = parser.parse(text); });
    result.tree = dump(parser.expression());
    return result;
}

QString repeated(const QString &part, int count)
{
    return part.repeated(count);
}

QString nested(int depth, const QString &inner = QStringLiteral("a.b == 1"))
{
    return repeated(QStringLiteral("("), depth) + inner + repeated(QStringLiteral(")"), depth);
}

const QByteArray syntaxError = "PARSER ERROR: syntax error\n";
const QByteArray memoryExhausted = "PARSER ERROR: memory exhausted\n";

} // namespace

class tst_TargetExpressionParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArrayList>("tokens");
        QTest::addColumn<QByteArray>("output");

        const QByteArrayList none;
        QTest::addRow("whitespace is skipped") << QByteArray(" \t(\r\n)\n ") << QByteArrayList{"(", ")"} << QByteArray();
        QTest::addRow("punctuation") << QByteArray("().[]") << QByteArrayList{"(", ")", ".", "[", "]"} << QByteArray();
        QTest::addRow("operators") << QByteArray("&& || == != > >= < <=")
                                   << QByteArrayList{"&&", "||", "==", "!=", ">", ">=", "<", "<="} << QByteArray();
        QTest::addRow("longest operator wins") << QByteArray(">=<===>") << QByteArrayList{">=", "<=", "==", ">"} << QByteArray();
        QTest::addRow("operator left over") << QByteArray(">==") << QByteArrayList{">="} << QByteArray("unexpected character: =\n");
        QTest::addRow("halves of operators") << QByteArray("& | = !")
                                             << none
                                             << QByteArray("unexpected character: &\nunexpected character: |\n"
                                                           "unexpected character: =\nunexpected character: !\n");
        QTest::addRow("|| has no space") << QByteArray("| |") << none
                                         << QByteArray("unexpected character: |\nunexpected character: |\n");

        QTest::addRow("float forms") << QByteArray("1. 1.5 .5 +1.5 -.5 00.25")
                                     << QByteArrayList{"float 1", "float 1.5", "float 0.5", "float 1.5", "float -0.5", "float 0.25"}
                                     << QByteArray();
        QTest::addRow("float exponents") << QByteArray("1.e5 1.5E+3 25.e-1 -.5e1")
                                         << QByteArrayList{"float 1e+05", "float 1500", "float 2.5", "float -5"} << QByteArray();
        QTest::addRow("float beyond double") << QByteArray("1.e999 -1.e999 1.e-999 -1.e-999 0.0001e310 1.2e-320")
                                             << QByteArrayList{"float inf", "float -inf", "float 0", "float -0", "float 1e+306", "float 1.2e-320"}
                                             << QByteArray();
        QTest::addRow("float with a huge exponent") << QByteArray("1.e99999999999999999999 1.e-99999999999999999999")
                                                    << QByteArrayList{"float inf", "float 0"} << QByteArray();
        QTest::addRow("exponent needs a point") << QByteArray("1e5") << QByteArrayList{"int 1", "identifier e5"} << QByteArray();
        QTest::addRow("dangling exponent") << QByteArray("1.5e+") << QByteArrayList{"float 1.5", "identifier e"}
                                           << QByteArray("unexpected character: +\n");
        QTest::addRow("two points") << QByteArray("1.2.3") << QByteArrayList{"float 1.2", "float 0.3"} << QByteArray();
        QTest::addRow("point after identifier") << QByteArray("a.5") << QByteArrayList{"identifier a", "float 0.5"} << QByteArray();

        QTest::addRow("integers") << QByteArray("0 42 -1 +2 007") << QByteArrayList{"int 0", "int 42", "int -1", "int 2", "int 7"}
                                  << QByteArray();
        QTest::addRow("detached sign") << QByteArray("- 1") << QByteArrayList{"int 1"} << QByteArray("unexpected character: -\n");
        QTest::addRow("32-bit limits") << QByteArray("2147483647 -2147483648")
                                       << QByteArrayList{"int 2147483647", "int -2147483648"} << QByteArray();
        QTest::addRow("beyond 32 bits") << QByteArray("2147483648 -2147483649 99999999999999999999999 -99999999999999999999999")
                                        << QByteArrayList{"int 2147483647", "int -2147483648", "int 2147483647", "int -2147483648"}
                                        << QByteArray();
        QTest::addRow("sign run") << QByteArray("+-1") << QByteArrayList{"int -1"} << QByteArray("unexpected character: +\n");

        QTest::addRow("empty string") << QByteArray("\"\"") << QByteArrayList{"string \"\""} << QByteArray();
        QTest::addRow("escapes") << QByteArray("\"q\\\"b\\\\n\\nt\\t\"") << QByteArrayList{"string \"q\"b\\n\nt\t\""} << QByteArray();
        QTest::addRow("raw line break and tab") << QByteArray("\"a\nb\tc\"") << QByteArrayList{"string \"a\nb\tc\""} << QByteArray();
        QTest::addRow("bad escape") << QByteArray("\"a\\x\"")
                                    << QByteArrayList{"identifier a", "identifier x"}
                                    << QByteArray("unexpected character: \"\nunexpected character: \\\nunexpected character: \"\n");
        QTest::addRow("missing closing quote") << QByteArray("\"ab 1") << QByteArrayList{"identifier ab", "int 1"}
                                               << QByteArray("unexpected character: \"\n");
        QTest::addRow("escaped closing quote") << QByteArray("\"a\\\"") << QByteArrayList{"identifier a"}
                                               << QByteArray("unexpected character: \"\nunexpected character: \\\nunexpected character: \"\n");
        QTest::addRow("single quotes") << QByteArray("'a'") << QByteArrayList{"identifier a"}
                                       << QByteArray("unexpected character: '\nunexpected character: '\n");
        QTest::addRow("bytes above 127 in a string") << QByteArray("\"\xc3\xa9\xff\"") << QByteArrayList{"string \"\xc3\xa9\xff\""}
                                                     << QByteArray();
        QTest::addRow("bytes above 127 elsewhere") << QByteArray("a\xc3\xa9") << QByteArrayList{"identifier a"}
                                                   << QByteArray("unexpected character: \xc3\nunexpected character: \xa9\n");

        QTest::addRow("keywords") << QByteArray("true false") << QByteArrayList{"bool true", "bool false"} << QByteArray();
        QTest::addRow("keywords are lower case") << QByteArray("True FALSE") << QByteArrayList{"identifier True", "identifier FALSE"}
                                                 << QByteArray();
        QTest::addRow("longer identifier wins over keyword") << QByteArray("trueValue false_ true1")
                                                             << QByteArrayList{"identifier trueValue", "identifier false_", "identifier true1"}
                                                             << QByteArray();
        QTest::addRow("identifiers") << QByteArray("_ a_B9 Z") << QByteArrayList{"identifier _", "identifier a_B9", "identifier Z"}
                                     << QByteArray();
        QTest::addRow("identifier does not start with a digit") << QByteArray("9a") << QByteArrayList{"int 9", "identifier a"}
                                                                << QByteArray();
        QTest::addRow("other bytes") << QByteArray("$#\x01") << none
                                     << QByteArray("unexpected character: $\nunexpected character: #\nunexpected character: \x01\n");
    }

    void tokens()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArrayList, tokens);
        QFETCH(QByteArray, output);

        QByteArray written;
        QCOMPARE(scan(input, &written), tokens);
        QCOMPARE(written, output);
    }

    void nodeKindsInDeclarationOrder()
    {
        const TargetExpressionNode::NodeKind kinds[] = {
            TargetExpressionNode::Literal, TargetExpressionNode::SourceField, TargetExpressionNode::ListItemField,
            TargetExpressionNode::MapEntryField, TargetExpressionNode::And, TargetExpressionNode::Or,
            TargetExpressionNode::Equal, TargetExpressionNode::NotEqual, TargetExpressionNode::Less,
            TargetExpressionNode::LessOrEqual, TargetExpressionNode::Greater, TargetExpressionNode::GreaterOrEqual};
        for (int i = 0; i < int(std::size(kinds)); ++i)
            QCOMPARE(int(kinds[i]), i);
    }

    void nodeConstruction()
    {
        const TargetExpressionNode literal(QVariant(1.5));
        QCOMPARE(literal.kind(), TargetExpressionNode::Literal);
        QCOMPARE(literal.value(), QVariant(1.5));

        QCOMPARE(TargetExpressionNode(QStringLiteral("s"), QVariant(), QStringLiteral("e")).kind(), TargetExpressionNode::SourceField);
        QCOMPARE(TargetExpressionNode(QStringLiteral("s"), QVariant(3), QStringLiteral("e")).kind(), TargetExpressionNode::ListItemField);
        const TargetExpressionNode entry(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("e"));
        QCOMPARE(entry.kind(), TargetExpressionNode::MapEntryField);
        QCOMPARE(entry.value(), QVariant(QStringLiteral("k")));
        QCOMPARE(entry.source(), QStringLiteral("s"));
        QCOMPARE(entry.element(), QStringLiteral("e"));

        auto left = new TargetExpressionNode(QVariant(1));
        auto right = new TargetExpressionNode(QVariant(2));
        const TargetExpressionNode comparison(TargetExpressionNode::Less, left, right);
        QCOMPARE(comparison.left(), left);
        QCOMPARE(comparison.right(), right);
        QVERIFY(!comparison.value().isValid());
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QByteArray>("output");

        const QString failed = QStringLiteral("null");
        const auto row = [](const char *name, const QString &text, const char *tree, const QByteArray &output) {
            QTest::addRow("%s", name) << text << QString::fromUtf8(tree) << output;
        };

        row("first example", QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"),
            "And(Greater(usageTime.value, int 3600), GreaterOrEqual(screens[0].dpi, int 300))", "TERM TERM ");
        row("second example", QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
            "And(Or(GreaterOrEqual(startCount.value, int 10), Greater(usageTime.value, int 3600)), Equal(screens.size, int 1))",
            "TERM TERM TERM ");

        row("every comparison", QStringLiteral("a.b == 1 || a.b != 2 || a.b > 3 || a.b >= 4 || a.b < 5 || a.b <= 6"),
            "Or(Or(Or(Or(Or(Equal(a.b, int 1), NotEqual(a.b, int 2)), Greater(a.b, int 3)), GreaterOrEqual(a.b, int 4)), "
            "Less(a.b, int 5)), LessOrEqual(a.b, int 6))",
            "TERM TERM TERM TERM TERM TERM ");
        row("&& before ||", QStringLiteral("a.b == 1 && c.d == 2 || e.f != 3"),
            "Or(And(Equal(a.b, int 1), Equal(c.d, int 2)), NotEqual(e.f, int 3))", "TERM TERM TERM ");
        row("&& binds tighter than a preceding ||", QStringLiteral("a.b == 1 || c.d == 2 && e.f != 3"),
            "Or(Equal(a.b, int 1), And(Equal(c.d, int 2), NotEqual(e.f, int 3)))", "TERM TERM TERM ");
        row("&& is left-associative", QStringLiteral("a.b == 1 && c.d == 2 && e.f == 3"),
            "And(And(Equal(a.b, int 1), Equal(c.d, int 2)), Equal(e.f, int 3))", "TERM TERM TERM ");
        row("|| is left-associative", QStringLiteral("a.b == 1 || c.d == 2 || e.f == 3"),
            "Or(Or(Equal(a.b, int 1), Equal(c.d, int 2)), Equal(e.f, int 3))", "TERM TERM TERM ");
        row("parentheses group", QStringLiteral("a.b == 1 && (c.d == 2 || e.f == 3)"),
            "And(Equal(a.b, int 1), Or(Equal(c.d, int 2), Equal(e.f, int 3)))", "TERM TERM TERM ");
        row("redundant parentheses", QStringLiteral("((a.b == 1))"), "Equal(a.b, int 1)", "TERM ");

        row("two literals", QStringLiteral("1 == 1"), "Equal(int 1, int 1)", "TERM ");
        row("two strings", QStringLiteral("\"a\" != \"b\\\"\""), "NotEqual(string \"a\", string \"b\"\")", "TERM ");
        row("literal types", QStringLiteral("true == 1.e5 || false != \"\" || 007 < -.5"),
            "Or(Or(Equal(bool true, double 1e+05), NotEqual(bool false, string \"\")), Less(int 7, double -0.5))",
            "TERM TERM TERM ");
        row("string escapes", QStringLiteral("a.b == \"a\\\\b\\n\""), "Equal(a.b, string \"a\\b\n\")", "TERM ");
        row("list item", QStringLiteral("x[-1].y == x[+2].z"), "Equal(x[-1].y, x[2].z)", "TERM ");
        row("map entry", QStringLiteral("x[\"k\"].y == 1"), "Equal(x[\"k\"].y, int 1)", "TERM ");
        row("map entry with empty key", QStringLiteral("x[\"\"].y == 1"), "Equal(x[\"\"].y, int 1)", "TERM ");
        row("index beyond 32 bits", QStringLiteral("x[4294967296].y == -99999999999"),
            "Equal(x[2147483647].y, int -2147483648)", "TERM ");
        row("non-ASCII string", QStringLiteral(u"a.b == \"\u00e9\u20ac\U0001F600\""), "Equal(a.b, string \"\u00e9\u20ac\U0001F600\")", "TERM ");
        row("invalid UTF-8 in a string", QString::fromUtf8("a.b == \"\xff\""), "Equal(a.b, string \"\xef\xbf\xbd\")", "TERM ");
        row("whitespace everywhere", QStringLiteral(" \t a . b\r\n==\n1 "), "Equal(a.b, int 1)", "TERM ");
        row("no whitespace", QStringLiteral("a.b==1&&c[\"k\"].d<=2"), "And(Equal(a.b, int 1), LessOrEqual(c[\"k\"].d, int 2))",
            "TERM TERM ");

        row("unexpected character is dropped", QStringLiteral("a.b == 1 $"), "Equal(a.b, int 1)",
            "TERM unexpected character: $\n");
        row("input ends at NUL", QStringLiteral("a.b == 1") + QChar(0) + QStringLiteral(" && $"), "Equal(a.b, int 1)", "TERM ");

        row("bare literal", QStringLiteral("true"), "null", syntaxError);
        row("bare reference", QStringLiteral("a.b"), "null", syntaxError);
        row("empty", QString(), "null", syntaxError);
        row("blank", QStringLiteral("   "), "null", syntaxError);
        row("only NUL", QString(QChar(0)) + QStringLiteral("a.b == 1"), "null", syntaxError);
        row("exponent without point", QStringLiteral("a.b == 1e5"), "null", "TERM " + syntaxError);
        row("chained comparison", QStringLiteral("a.b < 1 < 2"), "null", "TERM " + syntaxError);
        row("parenthesised operand", QStringLiteral("a.b == (1)"), "null", syntaxError);
        row("reference without element", QStringLiteral("a == 1"), "null", syntaxError);
        row("reference with two elements", QStringLiteral("a.b.c == 1"), "null", syntaxError);
        row("floating index", QStringLiteral("x[1.5].y == 1"), "null", syntaxError);
        row("identifier index", QStringLiteral("x[k].y == 1"), "null", syntaxError);
        row("index without element", QStringLiteral("x[1] == 1"), "null", syntaxError);
        row("left over after a condition", QStringLiteral("a.b == 1 a.b == 1"), "null", "TERM " + syntaxError);
        row("unbalanced close", QStringLiteral("a.b == 1)"), "null", "TERM " + syntaxError);
        row("unbalanced open", QStringLiteral("(a.b == 1"), "null", "TERM " + syntaxError);
        row("dangling &&", QStringLiteral("a.b == 1 &&"), "null", "TERM " + syntaxError);
        row("leading ||", QStringLiteral("|| a.b == 1"), "null", syntaxError);
        row("single = ", QStringLiteral("a.b = 1"), "null", "unexpected character: =\n" + syntaxError);
        row("single-quoted string", QStringLiteral("a.b == 'x'"), "null", "unexpected character: '\nunexpected character: '\n" + syntaxError);
        row("bad escape", QStringLiteral("a.b == \"a\\x\""), "null", "unexpected character: \"\nunexpected character: \\\n" + syntaxError);
        row("non-ASCII identifier", QStringLiteral(u"\u00e9.b == 1"), "null",
            "unexpected character: \xc3\nunexpected character: \xa9\n" + syntaxError);
        row("error after the first of several terms", QStringLiteral("a.b == 1 && c.d == 2 && == 3"), "null",
            "TERM TERM " + syntaxError);
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        QFETCH(QByteArray, output);

        const ParseResult result = ::parse(text);
        QCOMPARE(result.output, output);
        QCOMPARE(result.tree, tree);
        QCOMPARE(result.parsed, tree != QLatin1String("null"));
    }

    void parseAgainReplacesTheTree()
    {
        TargetExpressionParser parser;
        captureStdout([&] { QVERIFY(parser.parse(QStringLiteral("a.b == 1"))); });
        captureStdout([&] { QVERIFY(parser.parse(QStringLiteral("c.d != 2"))); });
        QCOMPARE(dump(parser.expression()), QStringLiteral("NotEqual(c.d, int 2)"));
        captureStdout([&] { QVERIFY(!parser.parse(QStringLiteral("c.d"))); });
        QCOMPARE(parser.expression(), nullptr);
    }

    // The parse stack holds 200 states at first and grows to 10000; each open
    // parenthesis takes one, and so does each "&&" or "||" with its left side.
    void nesting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("terms");

        QTest::addRow("beyond the first stack") << nested(500) << true << 1;
        QTest::addRow("close to the limit") << nested(9990) << true << 1;
        QTest::addRow("ten thousand") << nested(10000) << false << 0;
        QTest::addRow("a million") << nested(1000000) << false << 0;
        QTest::addRow("only open parentheses") << repeated(QStringLiteral("("), 20000) << false << 0;
        QTest::addRow("nested conditions with partial trees")
            << repeated(QStringLiteral("a.b == 1 && ("), 4000) + QStringLiteral("a.b == 1") + repeated(QStringLiteral(")"), 4000)
            << false << 3332;
        QTest::addRow("chains do not deepen the stack")
            << repeated(QStringLiteral("a.b == 1 && c.d == 2 || "), 20000) + QStringLiteral("e.f == 3") << true << 40001;
    }

    void nesting()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(int, terms);

        TargetExpressionParser parser;
        bool result = false;
        const QByteArray output = captureStdout([&] { result = parser.parse(text); });
        QCOMPARE(output.count("TERM "), terms);
        QCOMPARE(output, QByteArray("TERM ").repeated(terms) + (parsed ? QByteArray() : memoryExhausted));
        QCOMPARE(result, parsed);
        QCOMPARE(parser.expression() != nullptr, parsed);
    }

    void megabyteTargets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("messages");

        const QString term = QStringLiteral("a.b == 1 && ");
        QTest::addRow("long chain") << repeated(term, (1 << 20) / term.size()) + QStringLiteral("a.b == 1") << true << 0;
        QTest::addRow("long string") << QStringLiteral("a.b == \"%1\"").arg(QString(1 << 20, QLatin1Char('x'))) << true << 0;
        QTest::addRow("long identifier") << QStringLiteral("a.%1 == 1").arg(QString(1 << 20, QLatin1Char('x'))) << true << 0;
        QTest::addRow("long number") << QStringLiteral("a.b == %1").arg(QString(1 << 20, QLatin1Char('9'))) << true << 0;
        QTest::addRow("unterminated string") << QStringLiteral("a.b == \"%1").arg(QString(1 << 20, QLatin1Char('x'))) << false << 1;
        QTest::addRow("unexpected characters") << QString(1 << 20, QLatin1Char('$')) << false << (1 << 20);
        QTest::addRow("NUL characters") << QString(1 << 20, QChar(0)) << false << 0;
    }

    void megabyteTargets()
    {
        QFETCH(QString, text);
        QFETCH(bool, parsed);
        QFETCH(int, messages);

        TargetExpressionParser parser;
        bool result = false;
        const QByteArray output = captureStdout([&] { result = parser.parse(text); });
        QCOMPARE(result, parsed);
        QCOMPARE(output.count("unexpected character: "), messages);
        QCOMPARE(output.endsWith(syntaxError), !parsed);
    }

    // Trees as deep as the target is long are built, walked and released without
    // recursion: a thread with a small stack handles the longest chain.
    void deepTreeOnSmallStack()
    {
        const QString text = repeated(QStringLiteral("a.b==1&&"), 1 << 17) + QStringLiteral("a.b==1");
        bool parsed = false;
        int depth = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            TargetExpressionParser parser;
            parsed = parser.parse(text);
            for (const TargetExpressionNode *node = parser.expression(); node; node = node->left())
                ++depth;
        }));
        thread->setStackSize(256 * 1024);
        captureStdout([&] {
            thread->start();
            thread->wait();
        });
        QVERIFY(parsed);
        QCOMPARE(depth, (1 << 17) + 2);
    }

    void parsersOnSeveralThreads()
    {
        const QStringList texts = {
            QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"),
            QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
            QStringLiteral("x[\"k\\\"ey\"].y != \"va\\\\lue\" || 1.5e3 <= x[-7].z"),
            QStringLiteral("a.b == 1 &&"),
            nested(300),
            nested(20000),
        };
        QStringList expected;
        QList<qsizetype> terms;
        for (const QString &text : texts) {
            const ParseResult result = ::parse(text);
            expected.append(result.tree);
            terms.append(result.output.count("TERM "));
        }
        QCOMPARE(expected.count(QStringLiteral("null")), 2);

        constexpr int threadCount = 8;
        constexpr int rounds = 200;
        std::atomic<int> mismatches{0};
        std::vector<std::unique_ptr<QThread>> threads;
        qsizetype expectedTerms = 0;
        for (int t = 0; t < threadCount; ++t) {
            for (int round = 0; round < rounds; ++round)
                expectedTerms += terms.at((round + t) % texts.size());
            threads.emplace_back(QThread::create([&, t] {
                TargetExpressionParser parser;
                for (int round = 0; round < rounds; ++round) {
                    const int i = (round + t) % texts.size();
                    parser.parse(texts.at(i));
                    if (dump(parser.expression()) != expected.at(i))
                        ++mismatches;
                }
            }));
        }
        const QByteArray output = captureStdout([&] {
            for (auto &thread : threads)
                thread->start();
            for (auto &thread : threads)
                thread->wait();
        });
        QCOMPARE(mismatches.load(), 0);
        QCOMPARE(output.count("TERM "), expectedTerms);
    }
};

MIRELO_TEST_MAIN(tst_TargetExpressionParser)
#include "tst_targetexpressionparser.moc"
