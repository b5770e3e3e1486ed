// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "logcapture.h"
#include "stdoutcapture.h"
#include "testenvironment.h"

#include "surveytargetexpressiondataprovider.h"
#include "targetexpressionevaluator.h"
#include "targetexpressionnode.h"
#include "targetexpressionparser.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <memory>

// Checks how expression trees evaluate against an in-memory provider that counts its lookups. The
// table-driven tests parse a target, run a new evaluator over the tree and compare both the truth
// value and the number of times each source was asked, so short-circuiting and caching are checked
// along with the result. Further tests cover the debug notes on map entries, the life of a cached
// value, trees put together by hand and very deep chains on a thread with a small stack. Provider
// and parser stay alive until evaluation is over, because the evaluator and the tree are reached
// through plain pointers.
Q_DECLARE_METATYPE(std::shared_ptr<Vantora::TargetExpressionNode>)

using namespace Vantora;
using MireloTest::captureStdout;
using MireloTest::LogCapture;

namespace {

//! Values by source id, counting how often each id is asked for.
class FakeDataProvider : public SurveyTargetExpressionDataProvider
{
public:
    // Counts before looking up, so an id without a value is counted too and shows up as
    // "nosuch=1". For such an id QHash::value() returns an invalid QVariant, the same thing a
    // stored empty value gives.
    QVariant sourceValue(const QString &sourceId) const override
    {
        // operator[] inserts a zero for an id seen for the first time, which the increment turns
        // into 1.
        ++calls[sourceId];
        return values.value(sourceId);
    }

    //! "id=count" for every id asked for, in id order.
    QString callSummary() const
    {
        // QMap iterates in key order, so the summary does not depend on the order of the lookups:
        // asking for "single" before "map" still gives "map=1 single=1".
        QStringList parts;
        for (auto it = calls.cbegin(); it != calls.cend(); ++it)
            parts.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
        return parts.join(QLatin1Char(' '));
    }

    QHash<QString, QVariant> values;
    // Mutable because sourceValue() is const in the interface. There is no lock: a test that
    // evaluates on another thread has to wait for it before reading the counts.
    mutable QMap<QString, int> calls;
};

// A map with the single entry "x", used as a list item and as a nested map.
QVariantMap item(int x)
{
    return QVariantMap{{QStringLiteral("x"), x}};
}

// The values most rows of evaluate_data() refer to. Several rows depend on exact contents, so a
// change here has to be followed there.
FakeDataProvider sources()
{
    FakeDataProvider provider;
    // "map" has 11 entries, the one holding an invalid value included, and the "size of a map" row
    // expects that number. "big" is 2^40, which no 32-bit integer can hold.
    provider.values = {
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("a"), 5},
                                            {QStringLiteral("d"), 1.5},
                                            {QStringLiteral("one"), 1.0},
                                            {QStringLiteral("count"), qint64(1)},
                                            {QStringLiteral("big"), qint64(1) << 40},
                                            {QStringLiteral("name"), QStringLiteral("text")},
                                            {QStringLiteral("digits"), QStringLiteral("5")},
                                            {QStringLiteral("flag"), true},
                                            {QStringLiteral("nothing"), QVariant()},
                                            {QStringLiteral("list"), QVariantList{1, 2}},
                                            {QStringLiteral("m"), item(1)}}},
        {QStringLiteral("sized"), QVariantMap{{QStringLiteral("a"), 5}, {QStringLiteral("size"), 10}}},
        {QStringLiteral("single"), QVariantMap{{QStringLiteral("a"), 5}}},
        {QStringLiteral("items"),
         QVariantList{item(0), item(1), QVariantMap{{QStringLiteral("x"), 2}, {QStringLiteral("m"), item(7)}}}},
        {QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("hash"), QVariantHash{{QStringLiteral("a"), 3}}},
        {QStringLiteral("number"), 42},
        {QStringLiteral("empty"), QVariant()},
    };
    return provider;
}

// Returns the parser and not the tree: callers reach the tree through expression() and keep the
// parser for as long as they evaluate.
std::unique_ptr<TargetExpressionParser> parsed(const QString &target)
{
    auto parser = std::make_unique<TargetExpressionParser>();
    // Aborts the run, since a mistyped target would otherwise look like one that evaluates to
    // false.
    if (!parser->parse(target))
        qFatal("test target does not parse: %s", qPrintable(target));
    return parser;
}

//! A value that counts how often it is written to a debug stream.
struct Formatted
{
    // Static, so that writing any copy counts, including the copies QVariant makes. Tests set it
    // back to zero before they measure.
    static inline int count = 0;
    friend QDebug operator<<(QDebug debug, const Formatted &)
    {
        ++count;
        return debug << "Formatted";
    }
    bool operator==(const Formatted &) const { return true; }
};

// The raw pointer has no owner yet. The caller passes it to a parent node or puts it in a smart
// pointer.
TargetExpressionNode *literal(const QVariant &value)
{
    return new TargetExpressionNode(value);
}

// Builds "source.a == 5". The invalid QVariant stands for the absent index, which makes the left
// operand a plain source field.
TargetExpressionNode *isFive(const QString &source)
{
    return new TargetExpressionNode(TargetExpressionNode::Equal,
                                    new TargetExpressionNode(source, QVariant(), QStringLiteral("a")), literal(5));
}

} // namespace

class tst_TargetExpressionEvaluator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row per target: the expected truth value and the expected callSummary(). An empty
    // summary means that no source may be asked at all.
    void evaluate_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("calls");

        // addRow() takes a printf-style format, so the name is passed as an argument to "%s" and
        // not as the format itself.
        const auto row = [](const char *name, const char *target, bool result, const char *calls) {
            QTest::addRow("%s", name) << QString::fromUtf8(target) << result << QString::fromLatin1(calls);
        };

        // comparisons
        row("int equal", "map.a == 5", true, "map=1");
        row("int not equal", "map.a != 5", false, "map=1");
        row("int less", "map.a < 6", true, "map=1");
        row("int less or equal", "map.a <= 5", true, "map=1");
        row("int greater", "map.a > 5", false, "map=1");
        row("int greater or equal", "map.a >= 5", true, "map=1");
        row("literal on the left", "6 > map.a", true, "map=1");
        row("int equals double", "map.one == 1", true, "map=1");
        row("double literal equals int", "map.a == 5.0", true, "map=1");
        row("64-bit count equals int", "map.count == 1", true, "map=1");
        // The value must not be narrowed to 32 bits: the low 32 bits of 2^40 are zero, and 0 >
        // 2147483647 would be false.
        row("64-bit beyond int", "map.big > 2147483647", true, "map=1");
        // Holds for 1.5 only if the comparison is made in floating point, as 1.5 cut to an int
        // gives 1 > 1. Both references share one lookup.
        row("double ordering", "map.d > 1 && map.d < 2", true, "map=1");
        row("bool", "map.flag == true && map.flag != false", true, "map=1");
        row("strings equal", "map.name == \"text\"", true, "map=1");
        row("strings are case-sensitive", "map.name == \"Text\"", false, "map=1");
        // Lower-case "t" (0x74) comes after "T" (0x54), and "text" and "tey" differ first at "x" <
        // "y".
        row("strings order by code unit", "map.name > \"Text\" && map.name < \"tey\"", true, "map=1");
        row("string never equals a number", "map.digits == 5", false, "map=1");
        // "!=" is not the negation of "==": between a string and a number both are false, as this
        // row and the one above show.
        row("string never differs from a number", "map.digits != 5", false, "map=1");
        row("number never differs from a string", "map.a != \"5\"", false, "map=1");
        row("string never orders against a number", "map.digits < 6 || map.digits >= 5", false, "map=1");
        row("two literals", "1 == 1.0 && \"a\" < \"b\"", true, "");
        // A list is a valid value without an order relative to a number. It therefore differs from
        // 1, while the four ordering operators in the next row are all false.
        row("unordered values differ", "map.list != 1", true, "map=1");
        row("unordered values do not order", "map.list < 1 || map.list <= 1 || map.list > 1 || map.list >= 1", false,
            "map=1");

        // invalid operands make every comparison false
        row("unknown source, equal", "nosuch.value == 1", false, "nosuch=1");
        row("unknown source, not equal", "nosuch.value != 1", false, "nosuch=1");
        row("unknown source, ordered", "nosuch.value < 1 || nosuch.value >= 1", false, "nosuch=1");
        row("missing field", "map.nope != 1", false, "map=1");
        row("invalid entry", "map.nothing != 1", false, "map=1");
        row("source without value", "empty.a != 1", false, "empty=1");
        // Two invalid operands do not equal each other either. The four references cost a single
        // lookup, so a lookup without a result is remembered as well.
        row("two invalid operands", "nosuch.a == nosuch.b || nosuch.a != nosuch.b", false, "nosuch=1");

        // source.element
        row("map entry that is a map", "map.m == 1 || map.m != 1", false, "map=1");
        row("size of a map", "map.size == 11", true, "map=1");
        // This map has two entries, but its own "size" entry holds 10, and that is preferred to
        // the count.
        row("own size entry wins", "sized.size == 10", true, "sized=1");
        row("size of a one-entry map", "single.size == 1", true, "single=1");
        row("size is the entry count", "single.size == 2", false, "single=1");
        row("size of a list", "items.size == 3", true, "items=1");
        row("size of a string list", "names.size == 2", true, "names=1");
        // "size" yields 0 and not an invalid value when the source is unknown or is neither list
        // nor map, so comparing it with 0 holds. The source is still asked.
        row("size of an unknown source", "nosuch.size == 0", true, "nosuch=1");
        row("size of a plain value", "number.size == 0", true, "number=1");
        row("field of a list", "items.x != 1", false, "items=1");
        row("field of a plain value", "number.value != 1", false, "number=1");
        row("hash reads as a map", "hash.a == 3", true, "hash=1");

        // source[index].element
        row("first item", "items[0].x == 0", true, "items=1");
        row("last item", "items[2].x == 2", true, "items=1");
        row("index past the end", "items[3].x != 2", false, "items=1");
        row("negative index", "items[-1].x != 2", false, "items=1");
        // The scanner clamps the index to 2147483647, so what reaches the evaluator is an ordinary
        // index past the end.
        row("index beyond 32 bits", "items[99999999999].x != 2", false, "items=1");
        row("size of an item is no pseudo-field", "items[0].size != 1", false, "items=1");
        // Behind an index a map entry stays a valid value and differs from 1, whereas map.m above,
        // read without an index, counts as invalid.
        row("map entry of an item", "items[2].m != 1", true, "items=1");
        row("item of a map", "map[0].a != 5", false, "map=1");

        // short-circuit and the cache
        row("&& stops at false", "map.a == 4 && single.a == 5", false, "map=1");
        row("&& goes on at true", "map.a == 5 && single.a == 5", true, "map=1 single=1");
        row("|| stops at true", "map.a == 5 || single.a == 5", true, "map=1");
        row("|| goes on at false", "map.a == 4 || single.a == 5", true, "map=1 single=1");
        row("|| at false yields the right side", "map.a == 4 || single.a == 4", false, "map=1 single=1");
        // Grouped as (map && single) || sized: the false first term skips "single", then the right
        // side of "||" asks "sized".
        row("&& before ||", "map.a == 4 && single.a == 5 || sized.a == 5", true, "map=1 sized=1");
        // Grouped as map || (single && sized): the true left side skips the whole "&&", so neither
        // of its sources is asked.
        row("|| of an &&", "map.a == 5 || single.a == 5 && sized.a == 5", true, "map=1");
        row("parenthesised ||", "(map.a == 4 || single.a == 5) && sized.a == 5", true, "map=1 single=1 sized=1");
        row("right side decides", "map.a == 5 && (single.a == 4 || sized.a == 4)", false, "map=1 single=1 sized=1");
        // Four references to two sources, but two lookups: the cache is keyed by source and not by
        // source and element.
        row("each source asked once", "map.a == 5 && single.a == 5 && map.d > 1 && single.size == 1", true,
            "map=1 single=1");
        row("unknown source asked once", "nosuch.a == 1 || nosuch.b == 1 || nosuch.size == 0", true, "nosuch=1");
    }

    void evaluate()
    {
        QFETCH(QString, target);
        QFETCH(bool, result);
        QFETCH(QString, calls);

        // Held in a local because the tree passed to evaluate() belongs to this parser.
        const auto parser = parsed(target);
        FakeDataProvider provider = sources();
        // A new evaluator for each row starts with an empty cache, so the counts belong to this
        // target alone.
        TargetExpressionEvaluator evaluator(&provider);
        QCOMPARE(evaluator.evaluate(parser->expression()), result);
        QCOMPARE(provider.callSummary(), calls);
    }

    // A map entry is read with a debug note on the library's category.
    void mapEntries_data()
    {
        // "notes" lists the expected log lines in the order in which the references are evaluated.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("notes");

        const QString nested = QStringLiteral("QVariant(QVariantMap, QMap((\"x\", QVariant(int, 1))))");
        // The whole source value as QDebug prints it. Keys come out sorted, "a" before "m",
        // whatever the order of insertion.
        const QString map = QStringLiteral(
            "QMap((\"a\", QVariant(int, 5))(\"m\", QVariant(QVariantMap, QMap((\"x\", QVariant(int, 1))))))");
        // The four-argument arg() replaces all markers in one pass, so text that was put in is not
        // searched for markers again.
        const auto note = [](const char *key, const char *source, const QString &entry, const QString &map) {
            return QStringLiteral("debug: map entry \"%1\" of \"%2\" is %3 in %4")
                .arg(QLatin1String(key), QLatin1String(source), entry, map);
        };
        QTest::addRow("entry of an entry")
            << QStringLiteral("src[\"m\"].x == 1") << true << QStringList{note("m", "src", nested, map)};
        // A missing key is noted as well, with an invalid entry, and the comparison is then false.
        QTest::addRow("missing key") << QStringLiteral("src[\"k\"].x != 1") << false
                                     << QStringList{note("k", "src", QStringLiteral("QVariant(Invalid)"), map)};
        // The note concerns the entry and not the element read from it, so it is the same as for
        // src["m"].x.
        QTest::addRow("missing element") << QStringLiteral("src[\"m\"].y != 1") << false
                                         << QStringList{note("m", "src", nested, map)};
        QTest::addRow("entry that is no map") << QStringLiteral("src[\"a\"].x != 1") << false
                                              << QStringList{note("a", "src", QStringLiteral("QVariant(int, 5)"), map)};
        // The first term holds (1 == 1), so the second is evaluated too. It reads "x" from the
        // integer 5, finds no value and makes the target false. There are two notes, yet
        // mapEntries() still expects one lookup.
        QTest::addRow("one note per reference")
            << QStringLiteral("src[\"m\"].x == 1 && src[\"a\"].x != 2") << false
            << QStringList{note("m", "src", nested, map), note("a", "src", QStringLiteral("QVariant(int, 5)"), map)};
        // A source without a value is noted as an empty map.
        QTest::addRow("unknown source") << QStringLiteral("nosuch[\"m\"].x != 1") << false
                                        << QStringList{note("m", "nosuch", QStringLiteral("QVariant(Invalid)"),
                                                            QStringLiteral("QMap()"))};
    }

    void mapEntries()
    {
        QFETCH(QString, target);
        QFETCH(bool, result);
        QFETCH(QStringList, notes);

        FakeDataProvider provider;
        provider.values.insert(QStringLiteral("src"),
                               QVariantMap{{QStringLiteral("a"), 5}, {QStringLiteral("m"), item(1)}});
        const auto parser = parsed(target);
        TargetExpressionEvaluator evaluator(&provider);
        // Switches the debug messages on after the evaluator was built, so the notes must follow
        // the category's state at lookup time and not at construction.
        LogCapture log;
        bool evaluated = false;
        QCOMPARE(captureStdout([&] { evaluated = evaluator.evaluate(parser->expression()); }), QByteArray());
        QCOMPARE(evaluated, result);
        QCOMPARE(log.lines(), notes);
        // QCOMPARE leaves the function on failure, so first() below is reached only with exactly
        // one entry in the map.
        QCOMPARE(provider.calls.size(), 1);
        QCOMPARE(provider.calls.first(), 1);
    }

    // With debug messages off, as they are by default, a lookup formats nothing.
    void notesCostNothingWhenOff()
    {
        FakeDataProvider provider;
        // The note prints the whole source value, so the unused entry "f" gets formatted whenever
        // a note is written, although the target reads just "m".
        provider.values.insert(
            QStringLiteral("src"),
            QVariantMap{{QStringLiteral("m"), item(1)}, {QStringLiteral("f"), QVariant::fromValue(Formatted())}});
        const auto parser = parsed(QStringLiteral("src[\"m\"].x == 1"));
        // The counter is static and keeps what earlier writes added.
        Formatted::count = 0;
        TargetExpressionEvaluator evaluator(&provider);
        QVERIFY(evaluator.evaluate(parser->expression()));
        QCOMPARE(Formatted::count, 0);

        LogCapture log;
        // The first evaluator may answer from its cache, so a new one makes the lookup happen
        // again, now with notes on.
        TargetExpressionEvaluator noting(&provider);
        QVERIFY(noting.evaluate(parser->expression()));
        // Exactly 1: the note prints the entry "m", which holds no Formatted, and the whole map,
        // which holds one.
        QCOMPARE(Formatted::count, 1);
    }

    // An operand is read where its source's value holds it: it must stay readable while
    // the other operand's source is looked up and the cache grows.
    void operandsOutliveTheCacheGrowing()
    {
        FakeDataProvider provider;
        // Gives s0 to s8 the values 0 to 8, so that each reference has a value of its own.
        for (int i = 0; i < 9; ++i)
            provider.values.insert(QStringLiteral("s%1").arg(i), QVariantMap{{QStringLiteral("a"), i}});
        provider.values.insert(QStringLiteral("h"), QVariantHash{{QStringLiteral("a"), 3}});
        // Every term holds, so none is skipped. In s0.a != s4.a (0 and 4) the left operand is
        // already cached while s4 is being added; in h.a != s6.a and s7.a < s8.a both sources are
        // new.
        const auto parser =
            parsed(QStringLiteral("s0.a == 0 && s1.a == 1 && s2.a == 2 && s3.a == 3 && s0.a != s4.a && s5.a == s5.a"
                                  " && h.a != s6.a && h.a == 3 && s7.a < s8.a"));
        TargetExpressionEvaluator evaluator(&provider);
        QVERIFY(evaluator.evaluate(parser->expression()));
        // s0 to s8 and h: all ten sources were reached.
        QCOMPARE(provider.calls.size(), 10);
    }

    // A target as long as the parser accepts may name a source per term: each is still
    // asked once, and every reference finds its own value.
    void manySources_data()
    {
        // 8 and 9 lie on either side of the size at which the row names say the cache changes from
        // searching to an index. 700 makes a target of 11844 characters, still within the parser's
        // limit.
        QTest::addColumn<int>("sources");
        QTest::addRow("as many as are searched") << 8;
        QTest::addRow("one more, indexed") << 9;
        QTest::addRow("hundreds") << 700;
    }

    void manySources()
    {
        QFETCH(int, sources);

        FakeDataProvider provider;
        QStringList terms;
        for (int i = 0; i < sources; ++i) {
            provider.values.insert(QStringLiteral("s%1").arg(i), QVariantMap{{QStringLiteral("a"), i}});
            // arg() replaces both markers with the same number, as in "s7.a==7". Since the terms
            // all hold, "&&" walks through the whole target.
            terms.append(QStringLiteral("s%1.a==%1").arg(i));
        }
        // Every source named again, in reverse order, after all are cached.
        for (int i = sources - 1; i >= 0; i -= 3)
            terms.append(QStringLiteral("s%1.a==%1").arg(i));
        // The second group of terms goes down in steps of three: with 8 sources it repeats s7, s4
        // and s1, which must then come from the cache.
        const QString target = terms.join(QStringLiteral("&&"));
        // Checked first because parsed() aborts the whole run on a target the parser refuses.
        QVERIFY(target.size() <= TargetExpressionParser::maximumLength);
        const auto parser = parsed(target);
        TargetExpressionEvaluator evaluator(&provider);
        QVERIFY(evaluator.evaluate(parser->expression()));
        QCOMPARE(provider.calls.size(), sources);
        for (const int calls : std::as_const(provider.calls))
            QCOMPARE(calls, 1);
    }

    void freshEvaluatorAsksAgain()
    {
        FakeDataProvider provider;
        provider.values.insert(QStringLiteral("s"), QVariantMap{{QStringLiteral("a"), 5}});
        const auto parser = parsed(QStringLiteral("s.a == 5"));
        TargetExpressionEvaluator first(&provider);
        QVERIFY(first.evaluate(parser->expression()));
        provider.values.insert(QStringLiteral("s"), QVariantMap{{QStringLiteral("a"), 6}});
        // The provider now says 6, but this evaluator keeps the 5 it cached: the cache lasts as
        // long as the evaluator and not just for one evaluate() call.
        QVERIFY(first.evaluate(parser->expression()));
        QCOMPARE(provider.calls.value(QStringLiteral("s")), 1);

        TargetExpressionEvaluator second(&provider);
        // The second evaluator has its own empty cache, reads 6 and finds the target false, which
        // brings the count to 2.
        QVERIFY(!second.evaluate(parser->expression()));
        QCOMPARE(provider.calls.value(QStringLiteral("s")), 2);
    }

    // Trees the parser does not build, with nodes out of place.
    void misplacedNodes_data()
    {
        // Test data is copied in and out of QVariant, which needs a copyable type known to the
        // meta-object system, hence shared_ptr and the declaration at the top.
        QTest::addColumn<std::shared_ptr<TargetExpressionNode>>("tree");
        QTest::addColumn<bool>("result");

        using Node = TargetExpressionNode;
        const auto tree = [](Node *root) { return std::shared_ptr<Node>(root); };
        const QString s = QStringLiteral("s");
        QTest::addRow("comparison") << tree(isFive(s)) << true;
        // Only comparisons, "&&" and "||" count as conditions; a literal true in that place is
        // false.
        QTest::addRow("literal as condition") << tree(literal(true)) << false;
        QTest::addRow("reference as condition") << tree(new Node(s, QVariant(), QStringLiteral("a"))) << false;
        QTest::addRow("literal under &&") << tree(new Node(Node::And, isFive(s), literal(true))) << false;
        // The literal on the left counts as false, so the right side is evaluated and decides.
        QTest::addRow("literal under ||") << tree(new Node(Node::Or, literal(true), isFive(s))) << true;
        // A null child counts as a false condition, here and under "||" in the next row.
        QTest::addRow("missing child of &&") << tree(new Node(Node::And, isFive(s), nullptr)) << false;
        QTest::addRow("missing child of ||") << tree(new Node(Node::Or, nullptr, isFive(s))) << true;
        // A condition has no value that could be compared. As an operand it is invalid, so even
        // "!=" is false.
        QTest::addRow("condition as operand")
            << tree(new Node(Node::NotEqual, new Node(Node::And, isFive(s), isFive(s)), literal(1))) << false;
        QTest::addRow("comparison as operand") << tree(new Node(Node::NotEqual, isFive(s), literal(1))) << false;
        QTest::addRow("missing operand") << tree(new Node(Node::NotEqual, nullptr, literal(1))) << false;
        // Built through the constructor for two children, so the node is of kind Literal but is
        // given no value.
        QTest::addRow("literal with children") << tree(new Node(Node::Literal, literal(1), literal(1))) << false;
    }

    void misplacedNodes()
    {
        QFETCH(std::shared_ptr<TargetExpressionNode>, tree);
        QFETCH(bool, result);

        FakeDataProvider provider;
        provider.values.insert(QStringLiteral("s"), QVariantMap{{QStringLiteral("a"), 5}});
        TargetExpressionEvaluator evaluator(&provider);
        QCOMPARE(evaluator.evaluate(tree.get()), result);
    }

    void noTree()
    {
        FakeDataProvider provider;
        TargetExpressionEvaluator evaluator(&provider);
        QVERIFY(!evaluator.evaluate(nullptr));
    }

    // Chains nest as deep as the target is long; walking them must not need a deep stack.
    void deepTrees_data()
    {
        // "innermostHolds" is for the comparison at the deep end, "othersHold" for the rest. In a
        // left-deep chain the innermost is evaluated first, in a right-deep one last.
        QTest::addColumn<TargetExpressionNode::NodeKind>("kind");
        QTest::addColumn<bool>("leftDeep");
        QTest::addColumn<bool>("innermostHolds");
        QTest::addColumn<bool>("othersHold");
        QTest::addColumn<bool>("result");

        QTest::addRow("left && chain, all true") << TargetExpressionNode::And << true << true << true << true;
        QTest::addRow("left && chain, first false") << TargetExpressionNode::And << true << false << true << false;
        QTest::addRow("left || chain, all false") << TargetExpressionNode::Or << true << false << false << false;
        QTest::addRow("left || chain, first true") << TargetExpressionNode::Or << true << true << false << true;
        QTest::addRow("right && chain, all true") << TargetExpressionNode::And << false << true << true << true;
        QTest::addRow("right && chain, last false") << TargetExpressionNode::And << false << false << true << false;
        QTest::addRow("right || chain, last true") << TargetExpressionNode::Or << false << true << false << true;
    }

    void deepTrees()
    {
        QFETCH(TargetExpressionNode::NodeKind, kind);
        QFETCH(bool, leftDeep);
        QFETCH(bool, innermostHolds);
        QFETCH(bool, othersHold);
        QFETCH(bool, result);

        FakeDataProvider provider;
        provider.values.insert(QStringLiteral("s"), QVariantMap{{QStringLiteral("a"), 5}});
        provider.values.insert(QStringLiteral("t"), QVariantMap{{QStringLiteral("a"), 6}});
        // Picks the source that gives the wanted result: "s" holds 5 and makes isFive() true, "t"
        // holds 6 and makes it false.
        const auto comparison = [](bool holds) { return isFive(holds ? QStringLiteral("s") : QStringLiteral("t")); };
        // Starts as the opposite of the expected result, so the test fails if the thread does not
        // get as far as evaluating.
        bool evaluated = !result;
        // The tree is built, evaluated and destroyed in here, so its destruction has to manage
        // with the small stack too.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            auto tree = std::unique_ptr<TargetExpressionNode>(comparison(innermostHolds));
            // 32768 levels, each adding one comparison and one connecting node around the tree so
            // far.
            for (int i = 0; i < 1 << 15; ++i) {
                // Released first because the new node takes over the subtree; left in the
                // unique_ptr, it would be deleted by reset().
                TargetExpressionNode *inner = tree.release();
                TargetExpressionNode *other = comparison(othersHold);
                tree.reset(leftDeep ? new TargetExpressionNode(kind, inner, other)
                                    : new TargetExpressionNode(kind, other, inner));
            }
            TargetExpressionEvaluator evaluator(&provider);
            evaluated = evaluator.evaluate(tree.get());
        }));
        // 64 KiB for 32768 levels is two bytes per level, too little for a recursive walk. The
        // size has to be set before start().
        thread->setStackSize(64 * 1024);
        thread->start();
        // The result and the provider's counts are read without a lock, so the thread must have
        // finished.
        thread->wait();
        QCOMPARE(evaluated, result);
        // At most once and not exactly once: if the innermost comparison decides a left-deep "||"
        // chain, "t" is not asked at all.
        QVERIFY(provider.calls.value(QStringLiteral("s")) <= 1);
        QVERIFY(provider.calls.value(QStringLiteral("t")) <= 1);
    }
};

MIRELO_TEST_MAIN(tst_TargetExpressionEvaluator)
#include "tst_targetexpressionevaluator.moc"
