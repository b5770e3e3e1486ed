// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "logcapture.h"
#include "stdoutcapture.h"
#include "testenvironment.h"

#include "targetexpressionnode.h"
#include "targetexpressionparser.h"

#include "targetexpressiongrammar.h"
// Tests the parsing of targets from the bottom up: first the scanner's raw tokens, then the node
// class, then whole parses. Trees are compared as one line of text, where "null" stands for a
// rejected target, and log and standard output are captured along with them. The last tests go to
// the limits on length and stack depth, and run parsers on a small stack and on several threads at
// once. The macro has to come before the scanner header, which uses it as the type of the token
// values that scan() passes in.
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
using MireloTest::LogCapture;

namespace {

// The scanner's tokens, one line each: a kind and its value.
QByteArray describeToken(int token, const TARGETEXPRESSIONSTYPE &value)
{
    // Strings and identifiers arrive as a heap-allocated QByteArray that the receiver has to
    // delete. This copies the bytes and frees the original, so it may run just once per token.
    const auto text = [](QByteArray *bytes) {
        const std::unique_ptr<QByteArray> owned(bytes);
        return *owned;
    };
    switch (token) {
    case TOKEN_FLOAT:
        // Qt writes a negative zero without its sign.
        if (value.real == 0 && std::signbit(value.real))
            return "float -0";
        // Writes the fewest digits that still identify the double, so the expected texts stay
        // short: 1.5e3 gives "1500", 1.e5 gives "1e+05".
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
        // Punctuation tokens are their own character codes, so "(" prints as itself. Any other
        // code without a case above shows as a number.
        return token < 128 ? QByteArray(1, char(token)) : "token " + QByteArray::number(token);
    }
}

//! The tokens of \a input; \a notes gets what the scanner logs, \a output what it writes to standard output.
QByteArrayList scan(const QByteArray &input, QStringList *notes, QByteArray *output)
{
    // Stays empty if the scanner cannot be set up, since the block below then returns early.
    QByteArrayList tokens;
    // Created before scanning because it also switches on the debug messages that report dropped
    // characters.
    LogCapture log;
    *output = captureStdout([&] {
        yyscan_t scanner;
        if (targetexpressionlex_init(&scanner) != 0)
            return;
        // Scans a copy of the bytes and takes the length explicitly, so the set-up does not depend
        // on a terminating NUL.
        targetexpression_scan_bytes(input.constData(), int(input.size()), scanner);
        TARGETEXPRESSIONSTYPE value;
        // The scanner returns 0 at the end of the input, which ends the loop.
        while (const int token = targetexpressionlex(&value, scanner))
            tokens.append(describeToken(token, value));
        // Frees the scanner and its buffer, still inside the captured block, so output from this
        // step would be noticed as well.
        targetexpressionlex_destroy(scanner);
    });
    *notes = log.lines();
    return tokens;
}

// Indexed by NodeKind, so the order must be that of the enum. nodeKindsInDeclarationOrder() fails
// if the two drift apart.
const char *const kindNames[] = {"Literal", "SourceField", "ListItemField", "MapEntryField",
                                 "And",     "Or",          "Equal",         "NotEqual",
                                 "Less",    "LessOrEqual", "Greater",       "GreaterOrEqual"};

/*! The tree in one line: operands as they are written (literals with their type), other
 *  nodes as Kind(left, right). A field that a node of its kind must not have shows as "!".
 */
QString dump(const TargetExpressionNode *node)
{
    // Covers both a rejected target and a missing child, so a node with one child shows "null" in
    // the empty place.
    if (!node)
        return QStringLiteral("null");
    const QVariant value = node->value();
    // Relies on the four operand kinds being declared before the connecting and comparing ones.
    const bool isOperand = node->kind() <= TargetExpressionNode::MapEntryField;
    const bool isReference = isOperand && node->kind() != TargetExpressionNode::Literal;
    QString misplaced;
    // The two sides are equal in both bad cases: an operand that has a child, and an inner node
    // that has none.
    if (isOperand == (node->left() || node->right()))
        misplaced += QStringLiteral("!children");
    // Flags a reference that lacks a name, and any other node that has both. An inner node with
    // just one name is caught by the "!fields" check below.
    if (isReference == (node->source().isEmpty() || node->element().isEmpty()))
        misplaced += QStringLiteral("!names");

    // The marker is the place for the index: "screens%1.dpi" becomes "screens[0].dpi" for a list
    // item and "screens.dpi" for a plain field.
    const QString reference = node->source() + QStringLiteral("%1.") + node->element();
    switch (node->kind()) {
    case TargetExpressionNode::Literal:
        if (value.typeId() == QMetaType::QString)
            return QStringLiteral("string \"%1\"").arg(value.toString()) + misplaced;
        if (value.typeId() == QMetaType::Double)
            return QStringLiteral("double ") + QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                   + misplaced;
        // The remaining types get their type name in front, as in "int 5" or "bool true", so 1 and
        // true cannot be confused.
        return QString::fromLatin1(value.typeName()) + QLatin1Char(' ') + value.toString() + misplaced;
    case TargetExpressionNode::SourceField:
        return reference.arg(value.isValid() ? QStringLiteral("!value") : QString()) + misplaced;
    case TargetExpressionNode::ListItemField:
        // The index must be stored as an int; one of another type shows as "!value" instead of
        // being converted.
        return reference.arg(value.typeId() == QMetaType::Int ? QStringLiteral("[%1]").arg(value.toInt())
                                                              : QStringLiteral("!value"))
               + misplaced;
    case TargetExpressionNode::MapEntryField:
        return reference.arg(value.typeId() == QMetaType::QString ? QStringLiteral("[\"%1\"]").arg(value.toString())
                                                                  : QStringLiteral("!value"))
               + misplaced;
    default:
        if (value.isValid() || !node->source().isEmpty() || !node->element().isEmpty())
            misplaced += QStringLiteral("!fields");
        // Recurses once per tree level, so it needs an ordinary stack; deepTreeOnSmallStack()
        // follows the links in a loop instead. All four markers are replaced in one pass, so a
        // "%1" inside a subtree's text stays as it is.
        return QStringLiteral("%1(%2, %3)%4")
            .arg(QLatin1String(kindNames[node->kind()]), dump(node->left()), dump(node->right()), misplaced);
    }
}

// All that one parse leaves behind, copied out so that it outlives the parser.
struct ParseResult
{
    bool parsed;
    // The dump() of the tree, "null" if there is none.
    QString tree;
    //! What the parse logged, one line per message.
    QStringList log;
    //! What it wrote to standard output: nothing, ever.
    QByteArray output;
};

// Runs one parse with a new parser. Just the parse itself is inside the stdout capture; the tree
// is dumped afterwards, while the parser that holds it is still alive.
ParseResult parse(const QString &text)
{
    TargetExpressionParser parser;
    ParseResult result;
    LogCapture log;
    result.output = captureStdout([&] { result.parsed = parser.parse(text); });
    result.tree = dump(parser.expression());
    result.log = log.lines();
    return result;
}

//! The debug note of one dropped byte, written as the scanner writes it.
QString unexpected(const char *byte)
{
    // The argument includes the quotes and escapes of the log line: a dollar sign is passed as "$"
    // in quotes, the byte 0xC3 as "\xC3" in quotes.
    return QStringLiteral("debug: unexpected character: ") + QString::fromLatin1(byte);
}

QString repeated(const QString &part, int count)
{
    return part.repeated(count);
}

// Encloses the condition in the given number of parentheses, so the default text has 2 * depth + 8
// characters: nested(8000) has 16008 and is within the length limit, nested(9000) has 18008 and is
// not.
QString nested(int depth, const QString &inner = QStringLiteral("a.b == 1"))
{
    return repeated(QStringLiteral("("), depth) + inner + repeated(QStringLiteral(")"), depth);
}

// The complete warnings as LogCapture records them, prefix included. The last one contains the
// length limit as text and has to change along with it.
const QString syntaxError = QStringLiteral("warning: Target expression rejected: syntax error");
const QString memoryExhausted = QStringLiteral("warning: Target expression rejected: memory exhausted");
const QString tooLong = QStringLiteral("warning: Target expression rejected: longer than 16384 bytes");

} // namespace

class tst_TargetExpressionParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns are the raw input, the tokens as describeToken() writes them, and one note per
    // dropped byte in input order.
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArrayList>("tokens");
        QTest::addColumn<QStringList>("notes");

        const QByteArrayList none;
        QTest::addRow("whitespace is skipped")
            << QByteArray(" \t(\r\n)\n ") << QByteArrayList{"(", ")"} << QStringList();
        QTest::addRow("punctuation") << QByteArray("().[]") << QByteArrayList{"(", ")", ".", "[", "]"} << QStringList();
        QTest::addRow("operators") << QByteArray("&& || == != > >= < <=")
                                   << QByteArrayList{"&&", "||", "==", "!=", ">", ">=", "<", "<="} << QStringList();
        // At each position the longest match is taken: ">=", "<=", "==", and what is left is ">".
        QTest::addRow("longest operator wins")
            << QByteArray(">=<===>") << QByteArrayList{">=", "<=", "==", ">"} << QStringList();
        // ">=" is taken first. The single "=" left over is no token, so it is noted and skipped
        // while scanning goes on.
        QTest::addRow("operator left over")
            << QByteArray(">==") << QByteArrayList{">="} << QStringList{unexpected("\"=\"")};
        QTest::addRow("halves of operators")
            << QByteArray("& | = !") << none
            << QStringList{unexpected("\"&\""), unexpected("\"|\""), unexpected("\"=\""), unexpected("\"!\"")};
        QTest::addRow("|| has no space") << QByteArray("| |") << none
                                         << QStringList{unexpected("\"|\""), unexpected("\"|\"")};

        // A number with a point may lack the digits on one side of it, and a sign directly in
        // front belongs to the number.
        QTest::addRow("float forms") << QByteArray("1. 1.5 .5 +1.5 -.5 00.25")
                                     << QByteArrayList{"float 1",   "float 1.5",  "float 0.5",
                                                       "float 1.5", "float -0.5", "float 0.25"}
                                     << QStringList();
        // 25.e-1 is 2.5 and -.5e1 is -5, so an exponent may follow the point directly.
        QTest::addRow("float exponents") << QByteArray("1.e5 1.5E+3 25.e-1 -.5e1")
                                         << QByteArrayList{"float 1e+05", "float 1500", "float 2.5", "float -5"}
                                         << QStringList();
        // Too large becomes infinity and too small becomes zero, both keeping the sign. 0.0001e310
        // has to be converted as a whole: its exponent exceeds a double's range, but its value,
        // 1e306, does not. 1.2e-320 is still representable as a subnormal number.
        QTest::addRow("float beyond double")
            << QByteArray("1.e999 -1.e999 1.e-999 -1.e-999 0.0001e310 1.2e-320")
            << QByteArrayList{"float inf", "float -inf", "float 0", "float -0", "float 1e+306", "float 1.2e-320"}
            << QStringList();
        // These exponents do not fit 64 bits, yet the result is the same as for any other number
        // out of range.
        QTest::addRow("float with a huge exponent") << QByteArray("1.e99999999999999999999 1.e-99999999999999999999")
                                                    << QByteArrayList{"float inf", "float 0"} << QStringList();
        // Adding the digits before the point to the exponent would pass the 64-bit limit: 551606.5
        // is 5.516065e5, and 9223372036854775803 + 5 is one more than the largest signed 64-bit
        // value.
        QTest::addRow("float with an exponent near the 64-bit limit")
            << QByteArray("551606.5e9223372036854775803 -12.5e9223372036854775807 1.5e-9223372036854775807")
            << QByteArrayList{"float inf", "float -inf", "float 0"} << QStringList();
        // Without a point this is no float: the integer ends at "1" and "e5" becomes an
        // identifier, which makes such a number a syntax error in a target.
        QTest::addRow("exponent needs a point")
            << QByteArray("1e5") << QByteArrayList{"int 1", "identifier e5"} << QStringList();
        // An exponent without digits is given back: the number ends at 1.5, "e" is an identifier
        // and the "+" is dropped.
        QTest::addRow("dangling exponent")
            << QByteArray("1.5e+") << QByteArrayList{"float 1.5", "identifier e"} << QStringList{unexpected("\"+\"")};
        QTest::addRow("two points") << QByteArray("1.2.3") << QByteArrayList{"float 1.2", "float 0.3"} << QStringList();
        // ".5" is the longer match, so the point does not become a token of its own and this
        // cannot be a reference.
        QTest::addRow("point after identifier")
            << QByteArray("a.5") << QByteArrayList{"identifier a", "float 0.5"} << QStringList();

        QTest::addRow("integers") << QByteArray("0 42 -1 +2 007")
                                  << QByteArrayList{"int 0", "int 42", "int -1", "int 2", "int 7"} << QStringList();
        // A sign counts only directly in front of a digit or point; on its own it is dropped, and
        // the number stays positive.
        QTest::addRow("detached sign") << QByteArray("- 1") << QByteArrayList{"int 1"}
                                       << QStringList{unexpected("\"-\"")};
        QTest::addRow("32-bit limits") << QByteArray("2147483647 -2147483648")
                                       << QByteArrayList{"int 2147483647", "int -2147483648"} << QStringList();
        // Integers out of range are clamped to the nearest 32-bit limit and do not wrap around,
        // however many digits they have.
        QTest::addRow("beyond 32 bits") << QByteArray(
            "2147483648 -2147483649 99999999999999999999999 -99999999999999999999999")
                                        << QByteArrayList{"int 2147483647", "int -2147483648", "int 2147483647",
                                                          "int -2147483648"}
                                        << QStringList();
        // Only the sign next to the digit belongs to the number, so "+" is dropped and -1 remains.
        QTest::addRow("sign run") << QByteArray("+-1") << QByteArrayList{"int -1"} << QStringList{unexpected("\"+\"")};

        QTest::addRow("empty string") << QByteArray("\"\"") << QByteArrayList{"string \"\""} << QStringList();
        // The four escapes are quote, backslash, line break and tab. The escaped backslash is
        // followed by a plain "n", which must not be read as a line break.
        QTest::addRow("escapes") << QByteArray("\"q\\\"b\\\\n\\nt\\t\"") << QByteArrayList{"string \"q\"b\\n\nt\t\""}
                                 << QStringList();
        QTest::addRow("raw line break and tab")
            << QByteArray("\"a\nb\tc\"") << QByteArrayList{"string \"a\nb\tc\""} << QStringList();
        // One unknown escape makes the whole string fail. Its opening quote is dropped and the
        // contents are scanned as ordinary input, which gives two identifiers and three dropped
        // bytes.
        QTest::addRow("bad escape") << QByteArray("\"a\\x\"") << QByteArrayList{"identifier a", "identifier x"}
                                    << QStringList{unexpected("\"\\\"\""), unexpected("\"\\\\\""),
                                                   unexpected("\"\\\"\"")};
        // Without a closing quote, just the opening one is dropped, and the rest gives the tokens
        // it would give outside a string.
        QTest::addRow("missing closing quote")
            << QByteArray("\"ab 1") << QByteArrayList{"identifier ab", "int 1"} << QStringList{unexpected("\"\\\"\"")};
        // The last quote is escaped and does not close the string, so the literal fails like an
        // unterminated one.
        QTest::addRow("escaped closing quote")
            << QByteArray("\"a\\\"") << QByteArrayList{"identifier a"}
            << QStringList{unexpected("\"\\\"\""), unexpected("\"\\\\\""), unexpected("\"\\\"\"")};
        // A double quote within a failed string's stretch opens no string either.
        QTest::addRow("escaped quotes in a failed string")
            << QByteArray("\"\\\"a\\\"b") << QByteArrayList{"identifier a", "identifier b"}
            << QStringList{unexpected("\"\\\"\""), unexpected("\"\\\\\""), unexpected("\"\\\"\""),
                           unexpected("\"\\\\\""), unexpected("\"\\\"\"")};
        // A failed string does not spoil what follows: the quote after the space opens a proper
        // string, so just the first quote and the backslash are dropped.
        QTest::addRow("string after a failed one")
            << QByteArray("\"a\\x \"b\" 1") << QByteArrayList{"identifier a", "identifier x", "string \"b\"", "int 1"}
            << QStringList{unexpected("\"\\\"\""), unexpected("\"\\\\\"")};
        // An escaped quote directly before the closing one is content: the strings are a single
        // quote character, and "a" followed by one.
        QTest::addRow("escaped quote closing a string")
            << QByteArray("\"\\\"\" \"a\\\"\"") << QByteArrayList{"string \"\"\"", "string \"a\"\""} << QStringList();
        QTest::addRow("single quotes") << QByteArray("'a'") << QByteArrayList{"identifier a"}
                                       << QStringList{unexpected("\"'\""), unexpected("\"'\"")};
        // Bytes in a string pass through unchanged, even 0xFF, which is not valid UTF-8: the
        // scanner does not check the encoding.
        QTest::addRow("bytes above 127 in a string")
            << QByteArray("\"\xc3\xa9\xff\"") << QByteArrayList{"string \"\xc3\xa9\xff\""} << QStringList();
        // Outside strings each byte is dropped and noted separately, so one two-byte character
        // gives two notes.
        QTest::addRow("bytes above 127 elsewhere") << QByteArray("a\xc3\xa9") << QByteArrayList{"identifier a"}
                                                   << QStringList{unexpected("\"\\xC3\""), unexpected("\"\\xA9\"")};

        QTest::addRow("keywords") << QByteArray("true false") << QByteArrayList{"bool true", "bool false"}
                                  << QStringList();
        QTest::addRow("keywords are lower case")
            << QByteArray("True FALSE") << QByteArrayList{"identifier True", "identifier FALSE"} << QStringList();
        // The longest match applies here as well: "true" is a keyword only if no further letter,
        // digit or underscore follows.
        QTest::addRow("longer identifier wins over keyword")
            << QByteArray("trueValue false_ true1")
            << QByteArrayList{"identifier trueValue", "identifier false_", "identifier true1"} << QStringList();
        QTest::addRow("identifiers") << QByteArray("_ a_B9 Z")
                                     << QByteArrayList{"identifier _", "identifier a_B9", "identifier Z"}
                                     << QStringList();
        QTest::addRow("identifier does not start with a digit")
            << QByteArray("9a") << QByteArrayList{"int 9", "identifier a"} << QStringList();
        // A control character is noted in hexadecimal, a printable one as itself.
        QTest::addRow("other bytes") << QByteArray("$#\x01") << none
                                     << QStringList{unexpected("\"$\""), unexpected("\"#\""), unexpected("\"\\x01\"")};
    }

    void tokens()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArrayList, tokens);
        QFETCH(QStringList, notes);

        QStringList logged;
        QByteArray written;
        // This call also fills the two variables that are compared next, so it has to come first.
        QCOMPARE(scan(input, &logged, &written), tokens);
        QCOMPARE(logged, notes);
        QCOMPARE(written, QByteArray());
    }

    // Two things in this file depend on the order: kindNames is indexed by kind, and dump() takes
    // each kind up to MapEntryField for an operand.
    void nodeKindsInDeclarationOrder()
    {
        const TargetExpressionNode::NodeKind kinds[] = {
            TargetExpressionNode::Literal,       TargetExpressionNode::SourceField,
            TargetExpressionNode::ListItemField, TargetExpressionNode::MapEntryField,
            TargetExpressionNode::And,           TargetExpressionNode::Or,
            TargetExpressionNode::Equal,         TargetExpressionNode::NotEqual,
            TargetExpressionNode::Less,          TargetExpressionNode::LessOrEqual,
            TargetExpressionNode::Greater,       TargetExpressionNode::GreaterOrEqual};
        for (int i = 0; i < int(std::size(kinds)); ++i)
            QCOMPARE(int(kinds[i]), i);
    }

    void nodeConstruction()
    {
        // The constructor with one value makes a literal.
        const TargetExpressionNode literal(QVariant(1.5));
        QCOMPARE(literal.kind(), TargetExpressionNode::Literal);
        QCOMPARE(literal.value(), QVariant(1.5));

        // The type of the index decides the kind of a reference: invalid gives a source field, an
        // int a list item, a string a map entry.
        QCOMPARE(TargetExpressionNode(QStringLiteral("s"), QVariant(), QStringLiteral("e")).kind(),
                 TargetExpressionNode::SourceField);
        QCOMPARE(TargetExpressionNode(QStringLiteral("s"), QVariant(3), QStringLiteral("e")).kind(),
                 TargetExpressionNode::ListItemField);
        const TargetExpressionNode entry(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("e"));
        QCOMPARE(entry.kind(), TargetExpressionNode::MapEntryField);
        QCOMPARE(entry.value(), QVariant(QStringLiteral("k")));
        QCOMPARE(entry.source(), QStringLiteral("s"));
        QCOMPARE(entry.element(), QStringLiteral("e"));

        // Not deleted here: the comparison built from them takes them over.
        auto left = new TargetExpressionNode(QVariant(1));
        auto right = new TargetExpressionNode(QVariant(2));
        const TargetExpressionNode comparison(TargetExpressionNode::Less, left, right);
        QCOMPARE(comparison.left(), left);
        QCOMPARE(comparison.right(), right);
        // A node with children has no value of its own.
        QVERIFY(!comparison.value().isValid());
    }

    // Columns are the target, the expected dump() and the complete expected log. A tree of "null"
    // means that parse() must also return false.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QStringList>("log");

        const QString failed = QStringLiteral("null");
        const auto row = [](const char *name, const QString &text, const char *tree, const QStringList &log) {
            QTest::addRow("%s", name) << text << QString::fromUtf8(tree) << log;
        };

        row("first example", QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"),
            "And(Greater(usageTime.value, int 3600), GreaterOrEqual(screens[0].dpi, int 300))", {});
        row("second example", QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
            "And(Or(GreaterOrEqual(startCount.value, int 10), Greater(usageTime.value, int 3600)), Equal(screens.size, "
            "int 1))",
            {});

        // Six terms joined by "||" nest to the left, so the first comparison ends up innermost.
        // The row also ties each operator to its node kind.
        row("every comparison", QStringLiteral("a.b == 1 || a.b != 2 || a.b > 3 || a.b >= 4 || a.b < 5 || a.b <= 6"),
            "Or(Or(Or(Or(Or(Equal(a.b, int 1), NotEqual(a.b, int 2)), Greater(a.b, int 3)), GreaterOrEqual(a.b, int "
            "4)), "
            "Less(a.b, int 5)), LessOrEqual(a.b, int 6))",
            {});
        row("&& before ||", QStringLiteral("a.b == 1 && c.d == 2 || e.f != 3"),
            "Or(And(Equal(a.b, int 1), Equal(c.d, int 2)), NotEqual(e.f, int 3))", {});
        // Together with the row above this shows that precedence, and not the order of the terms,
        // decides: the "&&" pair is grouped whether it comes first or last.
        row("&& binds tighter than a preceding ||", QStringLiteral("a.b == 1 || c.d == 2 && e.f != 3"),
            "Or(Equal(a.b, int 1), And(Equal(c.d, int 2), NotEqual(e.f, int 3)))", {});
        row("&& is left-associative", QStringLiteral("a.b == 1 && c.d == 2 && e.f == 3"),
            "And(And(Equal(a.b, int 1), Equal(c.d, int 2)), Equal(e.f, int 3))", {});
        row("|| is left-associative", QStringLiteral("a.b == 1 || c.d == 2 || e.f == 3"),
            "Or(Or(Equal(a.b, int 1), Equal(c.d, int 2)), Equal(e.f, int 3))", {});
        row("parentheses group", QStringLiteral("a.b == 1 && (c.d == 2 || e.f == 3)"),
            "And(Equal(a.b, int 1), Or(Equal(c.d, int 2), Equal(e.f, int 3)))", {});
        // Parentheses leave no node behind; they only steer the grouping.
        row("redundant parentheses", QStringLiteral("((a.b == 1))"), "Equal(a.b, int 1)", {});

        row("two literals", QStringLiteral("1 == 1"), "Equal(int 1, int 1)", {});
        row("two strings", QStringLiteral("\"a\" != \"b\\\"\""), "NotEqual(string \"a\", string \"b\"\")", {});
        // Each literal keeps its own type in the tree. 007 is decimal 7, and 1.e5 is a double even
        // though its value is whole.
        row("literal types", QStringLiteral("true == 1.e5 || false != \"\" || 007 < -.5"),
            "Or(Or(Equal(bool true, double 1e+05), NotEqual(bool false, string \"\")), Less(int 7, double -0.5))", {});
        row("string escapes", QStringLiteral("a.b == \"a\\\\b\\n\""), "Equal(a.b, string \"a\\b\n\")", {});
        // The parser accepts a negative index and stores it as it is; whether an item exists there
        // is found out at evaluation. The "+" in [+2] belongs to the number and leaves no trace.
        row("list item", QStringLiteral("x[-1].y == x[+2].z"), "Equal(x[-1].y, x[2].z)", {});
        row("map entry", QStringLiteral("x[\"k\"].y == 1"), "Equal(x[\"k\"].y, int 1)", {});
        row("map entry with empty key", QStringLiteral("x[\"\"].y == 1"), "Equal(x[\"\"].y, int 1)", {});
        // Index and literal are both clamped by the scanner, so an oversized number does not make
        // the parse fail.
        row("index beyond 32 bits", QStringLiteral("x[4294967296].y == -99999999999"),
            "Equal(x[2147483647].y, int -2147483648)", {});
        // Two-, three- and four-byte characters have to survive the way through UTF-8 and back;
        // the last one is a surrogate pair in QString.
        row("non-ASCII string", QStringLiteral(u"a.b == \"\u00e9\u20ac\U0001F600\""),
            "Equal(a.b, string \"\u00e9\u20ac\U0001F600\")", {});
        // fromUtf8() already turns the stray byte into U+FFFD while the row is built, so the
        // parser gets valid text containing that character.
        row("invalid UTF-8 in a string", QString::fromUtf8("a.b == \"\xff\""), "Equal(a.b, string \"\xef\xbf\xbd\")",
            {});
        row("whitespace everywhere", QStringLiteral(" \t a . b\r\n==\n1 "), "Equal(a.b, int 1)", {});
        row("no whitespace", QStringLiteral("a.b==1&&c[\"k\"].d<=2"),
            "And(Equal(a.b, int 1), LessOrEqual(c[\"k\"].d, int 2))", {});

        // A dropped character does not fail the parse if what remains is a valid condition; it
        // just leaves a note.
        row("unexpected character is dropped", QStringLiteral("a.b == 1 $"), "Equal(a.b, int 1)",
            {unexpected("\"$\"")});
        // Nothing behind the NUL is scanned: the "$" would otherwise be noted, and the dangling
        // "&&" term would be an error.
        row("input ends at NUL", QStringLiteral("a.b == 1") + QChar(0) + QStringLiteral(" && $"), "Equal(a.b, int 1)",
            {});

        row("bare literal", QStringLiteral("true"), "null", {syntaxError});
        row("bare reference", QStringLiteral("a.b"), "null", {syntaxError});
        row("empty", QString(), "null", {syntaxError});
        row("blank", QStringLiteral("   "), "null", {syntaxError});
        row("only NUL", QString(QChar(0)) + QStringLiteral("a.b == 1"), "null", {syntaxError});
        // Scanned as the integer 1 and the identifier "e5", and the identifier cannot follow a
        // complete comparison.
        row("exponent without point", QStringLiteral("a.b == 1e5"), "null", {syntaxError});
        row("chained comparison", QStringLiteral("a.b < 1 < 2"), "null", {syntaxError});
        // Parentheses may enclose conditions but not single operands.
        row("parenthesised operand", QStringLiteral("a.b == (1)"), "null", {syntaxError});
        row("reference without element", QStringLiteral("a == 1"), "null", {syntaxError});
        row("reference with two elements", QStringLiteral("a.b.c == 1"), "null", {syntaxError});
        row("floating index", QStringLiteral("x[1.5].y == 1"), "null", {syntaxError});
        row("identifier index", QStringLiteral("x[k].y == 1"), "null", {syntaxError});
        row("index without element", QStringLiteral("x[1] == 1"), "null", {syntaxError});
        row("left over after a condition", QStringLiteral("a.b == 1 a.b == 1"), "null", {syntaxError});
        row("unbalanced close", QStringLiteral("a.b == 1)"), "null", {syntaxError});
        row("unbalanced open", QStringLiteral("(a.b == 1"), "null", {syntaxError});
        row("dangling &&", QStringLiteral("a.b == 1 &&"), "null", {syntaxError});
        row("leading ||", QStringLiteral("|| a.b == 1"), "null", {syntaxError});
        // The lone "=" is noted and dropped first. The parser then sees "a.b 1", which is the
        // syntax error.
        row("single = ", QStringLiteral("a.b = 1"), "null", {unexpected("\"=\""), syntaxError});
        // The quotes are dropped, leaving the bare identifier "x" as the right operand, which is
        // no complete reference. The parser finds that out at the end of the input, so both quotes
        // are noted before.
        row("single-quoted string", QStringLiteral("a.b == 'x'"), "null",
            {unexpected("\"'\""), unexpected("\"'\""), syntaxError});
        // One note fewer than in the scanner's "bad escape" row: the parser gives up at the
        // identifier "x" after "a", so the closing quote is not scanned any more.
        row("bad escape", QStringLiteral("a.b == \"a\\x\""), "null",
            {unexpected("\"\\\"\""), unexpected("\"\\\\\""), syntaxError});
        // Both bytes of the first letter are dropped, and the point that remains cannot start a
        // condition.
        row("non-ASCII identifier", QStringLiteral(u"\u00e9.b == 1"), "null",
            {unexpected("\"\\xC3\""), unexpected("\"\\xA9\""), syntaxError});
        row("error after the first of several terms", QStringLiteral("a.b == 1 && c.d == 2 && == 3"), "null",
            {syntaxError});
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, tree);
        QFETCH(QStringList, log);

        // The qualification is needed because the test slot of the same name hides the helper
        // inside this class.
        const ParseResult result = ::parse(text);
        QCOMPARE(result.output, QByteArray());
        QCOMPARE(result.log, log);
        QCOMPARE(result.tree, tree);
        // The return value and the presence of a tree must agree: true exactly when there is one.
        QCOMPARE(result.parsed, tree != QLatin1String("null"));
    }

    void parseAgainReplacesTheTree()
    {
        TargetExpressionParser parser;
        QVERIFY(parser.parse(QStringLiteral("a.b == 1")));
        QVERIFY(parser.parse(QStringLiteral("c.d != 2")));
        QCOMPARE(dump(parser.expression()), QStringLiteral("NotEqual(c.d, int 2)"));
        // No LogCapture is active here, so the warning goes to Qt Test's own handler and is
        // expected without the "warning: " prefix. It has to be announced before the parse that
        // causes it.
        QTest::ignoreMessage(QtWarningMsg, "Target expression rejected: syntax error");
        QVERIFY(!parser.parse(QStringLiteral("c.d")));
        // A failed parse leaves no tree, not even that of the last successful one.
        QCOMPARE(parser.expression(), nullptr);
    }

    // Targets come from a server: whatever their content, those longer than 16 KiB of
    // UTF-8 are refused unparsed, and everything up to that length is handled in full.
    void lengthLimit_data()
    {
        // "rejection" is the expected warning, empty if the target is accepted; "dropped" is the
        // expected number of notes on skipped characters.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rejection");
        QTest::addColumn<int>("dropped");

        const int limit = 16384;
        const QString term = QStringLiteral("a.b == 1 && ");
        // Fills up to exactly the given size with leading blanks. For 16384 bytes, 1364 terms of
        // 12 characters and the last one of 8 make 16376, so 8 blanks are added.
        const auto chainOf = [&](int bytes) {
            const QString last = QStringLiteral("a.b == 1");
            QString text = repeated(term, int(bytes - last.size()) / term.size()) + last;
            return QString(bytes - text.size(), QLatin1Char(' ')) + text;
        };
        // A string literal operand of at most \a bytes of UTF-8 in all.
        const auto stringOf = [](int bytes, QChar c, int bytesPerChar = 1) {
            // The 9 bytes are the text before the contents, opening quote included, and the
            // closing quote. The division rounds down, so the result can be shorter than asked
            // for.
            return QStringLiteral("a.b == \"%1\"").arg(QString((bytes - 9) / bytesPerChar, c));
        };
        QTest::addRow("chain at the limit") << chainOf(limit) << QString() << 0;
        QTest::addRow("chain one byte over") << chainOf(limit + 1) << tooLong << 0;
        QTest::addRow("string at the limit") << stringOf(limit, QLatin1Char('x')) << QString() << 0;
        // 8187 characters of two bytes and the other 9 make 16383 bytes, the longest such target
        // that fits.
        QTest::addRow("two-byte characters within the limit") << stringOf(limit, QChar(0xe9), 2) << QString() << 0;
        // 8188 characters give 16385 bytes although the QString holds just 8197: the limit counts
        // UTF-8 bytes, not characters.
        QTest::addRow("two-byte characters one byte over") << stringOf(limit + 2, QChar(0xe9), 2) << tooLong << 0;
        QTest::addRow("identifier at the limit")
            << QStringLiteral("a.%1 == 1").arg(QString(limit - 7, QLatin1Char('x'))) << QString() << 0;
        QTest::addRow("number at the limit")
            << QStringLiteral("a.b == %1").arg(QString(limit - 7, QLatin1Char('9'))) << QString() << 0;
        QTest::addRow("nested to half the limit") << nested(8000) << QString() << 0;
        // Only the opening quote is dropped. The rest is scanned again as one long identifier,
        // which is no complete operand.
        QTest::addRow("unterminated string")
            << QStringLiteral("a.b == \"%1").arg(QString(limit - 8, QLatin1Char('x'))) << syntaxError << 1;
        // Each of the 16384 characters is dropped with its own note. Nothing is left to parse, and
        // an empty target is a syntax error.
        QTest::addRow("unexpected characters") << QString(limit, QLatin1Char('$')) << syntaxError << limit;
        // The open quote and 8188 pairs of backslash and quote are all dropped: 1 + 16376 = 16377
        // bytes, that is limit - 7.
        QTest::addRow("escaped quotes after an open quote")
            << QStringLiteral("a.b == \"") + repeated(QStringLiteral("\\\""), (limit - 8) / 2) << syntaxError
            << limit - 7;
        // The first NUL ends the input, so the target counts as empty and no character is noted.
        QTest::addRow("NUL characters") << QString(limit, QChar(0)) << syntaxError << 0;
        // The length is checked on the whole text, including what follows the NUL and would not be
        // scanned.
        QTest::addRow("text after NUL counts") << QStringLiteral("a.b == 1") + QString(limit, QChar(0)) << tooLong << 0;
        QTest::addRow("a megabyte") << chainOf(1 << 20) << tooLong << 0;
    }

    void lengthLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, rejection);
        QFETCH(int, dropped);

        TargetExpressionParser parser;
        bool parsed = false;
        // In place before the parse, so that the notes counted below are switched on and recorded.
        LogCapture log;
        QCOMPARE(captureStdout([&] { parsed = parser.parse(text); }), QByteArray());
        QCOMPARE(parsed, rejection.isEmpty());
        QCOMPARE(parser.expression() != nullptr, parsed);
        const QStringList lines = log.lines();
        QCOMPARE(lines.filter(QStringLiteral("debug: unexpected character: ")).size(), dropped);
        // Checks that there is at most the one expected warning; the notes were counted separately
        // because there can be thousands.
        QCOMPARE(lines.filter(QStringLiteral("warning: ")),
                 rejection.isEmpty() ? QStringList() : QStringList{rejection});
    }

    // The parse stack holds 200 states at first and grows to 10000; each open
    // parenthesis takes one, and so does each "&&" or "||" with its left side.
    void nesting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rejection");

        const QString open = QStringLiteral("(");
        const QString inner = QStringLiteral("a.b == 1");
        // 500 open parentheses exceed the 200 initial states, so the stack has to grow in the
        // middle of the parse.
        QTest::addRow("beyond the first stack") << nested(500) << QString();
        QTest::addRow("deepest within the limit") << nested(8000) << QString();
        // The condition still fits above 9990 states, so parsing reaches the end of the input and
        // fails there for want of closing parentheses.
        QTest::addRow("close to the stack's limit") << repeated(open, 9990) + inner << syntaxError;
        // Ten more parentheses and the stack runs out before the condition is reached, which gives
        // a different warning.
        QTest::addRow("ten thousand") << repeated(open, 10000) + inner << memoryExhausted;
        QTest::addRow("only open parentheses") << repeated(open, 16384) << memoryExhausted;
        // 1800 finished comparisons wait on the stack when the input ends, all of which have to be
        // discarded. The stack stays below its limit, so the error is the missing parentheses.
        QTest::addRow("partial trees on a syntax error")
            << repeated(QStringLiteral("a.b==1&&("), 1800) + inner << syntaxError;
        // The same clean-up, started this time by the full stack: the parentheses and the "&&"
        // terms between them need more than 10000 states, while the text itself is within the
        // length limit.
        QTest::addRow("partial trees when the stack runs out")
            << repeated(QStringLiteral("1==1&&((((((((((("), 900) + QStringLiteral("1==1") << memoryExhausted;
        // "&&" and "||" are left-associative, so each finished term is folded into the tree so
        // far. 2001 comparisons therefore need no more stack than a few.
        QTest::addRow("chains do not deepen the stack")
            << repeated(QStringLiteral("a.b==1&&c.d==2||"), 1000) + QStringLiteral("e.f==3") << QString();
    }

    void nesting()
    {
        QFETCH(QString, text);
        QFETCH(QString, rejection);

        const ParseResult result = ::parse(text);
        QCOMPARE(result.output, QByteArray());
        // The whole log is compared, so a rejection must give one warning and nothing else.
        QCOMPARE(result.log, rejection.isEmpty() ? QStringList() : QStringList{rejection});
        QCOMPARE(result.parsed, rejection.isEmpty());
        QCOMPARE(result.tree == QLatin1String("null"), !result.parsed);
    }

    // Trees as deep as the target is long are built, walked and released without
    // recursion: a thread with a small stack handles the longest chain.
    void deepTreeOnSmallStack()
    {
        // A term with its "&&" takes 8 characters and the last one 6, so 2047 terms and the last
        // make 16382, the longest chain the limit allows.
        const int terms = (TargetExpressionParser::maximumLength - 6) / 8;
        const QString text = repeated(QStringLiteral("a.b==1&&"), terms) + QStringLiteral("a.b==1");
        bool parsed = false;
        int depth = 0;
        // The parser is local to the thread, so building, walking and releasing the tree all
        // happen on its small stack.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            TargetExpressionParser parser;
            parsed = parser.parse(text);
            // Goes down the left links, where a left-associative chain has its depth.
            for (const TargetExpressionNode *node = parser.expression(); node; node = node->left())
                ++depth;
        }));
        // 32 KiB for more than 2000 levels is about 16 bytes per level, which leaves no room for
        // recursion. It takes effect only if set before start().
        thread->setStackSize(32 * 1024);
        thread->start();
        thread->wait();
        QVERIFY(parsed);
        // 2047 "&&" nodes, then the innermost comparison and its left operand, which has no
        // children: 2049 steps.
        QCOMPARE(depth, terms + 2);
    }

    void parsersOnSeveralThreads()
    {
        // Three of these must fail, each in its own way: a syntax error, a parse stack that runs
        // out at 12000 parentheses, and nested(9000), whose 18008 bytes exceed the length limit.
        const QStringList texts = {
            QStringLiteral("usageTime.value > 3600 && screens[0].dpi >= 300"),
            QStringLiteral("(startCount.value >= 10 || usageTime.value > 3600) && screens.size == 1"),
            QStringLiteral("x[\"k\\\"ey\"].y != \"va\\\\lue\" || 1.5e3 <= x[-7].z"),
            QStringLiteral("a.b == 1 &&"),
            nested(300),
            repeated(QStringLiteral("("), 12000),
            nested(9000),
        };
        QStringList expectedTrees;
        QList<QStringList> expectedLogs;
        // The reference results come from one thread working through the texts in turn, before the
        // other threads exist.
        for (const QString &text : texts) {
            const ParseResult result = ::parse(text);
            expectedTrees.append(result.tree);
            expectedLogs.append(result.log);
        }
        // Makes sure the three failing texts do fail here, as the comparison with the threads
        // would also pass on results that are equally wrong.
        QCOMPARE(expectedTrees.count(QStringLiteral("null")), 3);

        constexpr int threadCount = 8;
        constexpr int rounds = 100;
        std::atomic<int> mismatches{0};
        std::vector<std::unique_ptr<QThread>> threads;
        QStringList expectedLog;
        for (int t = 0; t < threadCount; ++t) {
            // Collects what thread t will log. The offset t makes the threads begin with different
            // texts, so different parses run at the same time.
            for (int round = 0; round < rounds; ++round)
                expectedLog += expectedLogs.at((round + t) % texts.size());
            // t is captured by value because it changes with the loop. What is captured by
            // reference outlives the threads, as they are waited for below.
            threads.emplace_back(QThread::create([&, t] {
                // One parser per thread, used again for all 100 rounds, so a failed parse is
                // followed by further ones on the same object.
                TargetExpressionParser parser;
                for (int round = 0; round < rounds; ++round) {
                    const int i = (round + t) % texts.size();
                    parser.parse(texts.at(i));
                    if (dump(parser.expression()) != expectedTrees.at(i))
                        ++mismatches;
                }
            }));
        }
        // Installed after the reference parses, which had captures of their own, and before the
        // first thread starts, so it records just the messages of the threads.
        LogCapture log;
        // Standard output belongs to the whole process, so one capture encloses the start and the
        // end of all the threads.
        const QByteArray output = captureStdout([&] {
            for (auto &thread : threads)
                thread->start();
            for (auto &thread : threads)
                thread->wait();
        });
        QCOMPARE(mismatches.load(), 0);
        QCOMPARE(output, QByteArray());
        QStringList logged = log.lines();
        // Messages from different threads arrive in no fixed order. Sorting both lists compares
        // which lines were logged and how often, not when.
        logged.sort();
        expectedLog.sort();
        QCOMPARE(logged, expectedLog);
    }
};

MIRELO_TEST_MAIN(tst_TargetExpressionParser)
#include "tst_targetexpressionparser.moc"
