// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "testenvironment.h"

#include <MireloCore/propertyratiosource.h>
#include <MireloCore/provider.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>

#include <memory>

using namespace Vantora;

namespace {

//! Value text to its share of the time.
using Shares = QMap<QString, double>;

// Names the source in the constructor calls, its settings group in sourceGroup() and its entry in
// the provider's report, so the three must agree.
const auto sourceId = QStringLiteral("viewMode");

//! An object with a notifying "mode" and "label", and a "quiet" property that changes silently.
class Switch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(int quiet READ quiet WRITE setQuiet)

public:
    int mode() const { return m_mode; }
    void setMode(int mode)
    {
        // Setting the same mode again emits nothing, so a signal from this class stands for a real
        // change of value.
        if (m_mode == mode)
            return;
        m_mode = mode;
        Q_EMIT modeChanged(mode);
    }
    QString label() const { return m_label; }
    void setLabel(const QString &label)
    {
        if (m_label == label)
            return;
        m_label = label;
        Q_EMIT labelChanged();
    }
    int quiet() const { return m_quiet; }
    void setQuiet(int quiet) { m_quiet = quiet; }

Q_SIGNALS:
    void modeChanged(int mode);
    void labelChanged();

private:
    int m_mode = 0;
    QString m_label;
    int m_quiet = 0;
};

//! Notifying properties of several types, plain data and not.
class Values : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count MEMBER m_count NOTIFY changed)
    Q_PROPERTY(Kind kind MEMBER m_kind NOTIFY changed)
    Q_PROPERTY(double ratio MEMBER m_ratio NOTIFY changed)
    Q_PROPERTY(bool on MEMBER m_on NOTIFY changed)
    Q_PROPERTY(QString text MEMBER m_text NOTIFY changed)
    Q_PROPERTY(QVariant any MEMBER m_any NOTIFY changed)

public:
    enum Kind {
        Small,
        Large
    };
    // Registers the key names with the meta-object, from which the text "Small" can be had for an
    // unmapped value.
    Q_ENUM(Kind)

Q_SIGNALS:
    // Shared by all the properties. The setters that moc generates for MEMBER properties emit it
    // only when the value differs from the current one, which is why valuesOfEveryKind() also
    // emits it by hand.
    void changed();

private:
    // Starts at a value that no row uses, so that setting the first one, be it 0 or 1, is a
    // change. The same goes for the ratio.
    int m_count = -1;
    Kind m_kind = Small;
    double m_ratio = -1;
    bool m_on = false;
    QString m_text;
    QVariant m_any;
};

//! Signals its destruction from its own destructor, as QWidget does, and counts the reads
//! of its property from then on, when what a getter reads may already be gone.
class EarlyDestroyedSwitch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)

public:
    // The signal goes out while the object is still of this class, so a source that reacted by
    // reading the property would reach mode() and be counted. The QObject destructor emits
    // destroyed() a second time afterwards, so receivers must bear being told twice.
    ~EarlyDestroyedSwitch() override
    {
        m_dying = true;
        Q_EMIT destroyed(this);
    }
    int mode() const
    {
        if (m_dying)
            ++readsWhileDying;
        return 2;
    }
    // Static, so that the count can still be read once the object is gone. It is not set back
    // between tests.
    static inline int readsWhileDying = 0;

Q_SIGNALS:
    void modeChanged();

private:
    bool m_dying = false;
};

//! The shares of a ratio source's value, checking that each entry holds "property" alone.
Shares shares(AbstractDataSource &source)
{
    // Faults become entries with a share of -1, which no real share can have, so that the caller's
    // QCOMPARE fails and shows what was wrong. Calling this is not free of effects: for a property
    // without a notification signal, reading the data is also what samples the value, so the
    // moments at which a test calls it matter.
    Shares result;
    const QVariant value = source.data();
    // Checked first because toMap() turns a value of another type into an empty map, which would
    // pass for a source that has counted nothing.
    if (value.typeId() != QMetaType::QVariantMap) {
        result.insert(QStringLiteral("<not a map>"), -1);
        return result;
    }
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariantMap entry = it.value().toMap();
        if (entry.size() != 1 || entry.value(QStringLiteral("property")).typeId() != QMetaType::Double)
            result.insert(it.key() + QStringLiteral(" <malformed>"), -1);
        else
            result.insert(it.key(), entry.value(QStringLiteral("property")).toDouble());
    }
    return result;
}

// Turns seconds for each text into shares of their sum: 3 and 9 seconds give 0.25 and 0.75. An
// empty list gives an empty map without dividing; a list that is not empty needs a total above
// zero. Each text may appear once only, since a second entry would replace the first in the result
// while both count in the total.
Shares expectedShares(const QList<std::pair<QString, int>> &seconds)
{
    int total = 0;
    for (const auto &entry : seconds)
        total += entry.second;
    Shares result;
    // Both operands are converted, as integer division would make every share below one a zero.
    for (const auto &entry : seconds)
        result.insert(entry.first, double(entry.second) / double(total));
    return result;
}

//! The source's group in a real settings file, opened afresh for every use.
std::unique_ptr<QSettings> sourceGroup()
{
    // A temporary from this function writes its changes out when it is destroyed at the end of the
    // statement, so the next call sees them. The group is left open, which makes the keys used by
    // the tests relative to it.
    auto settings = std::make_unique<QSettings>(QStringLiteral("example.org"), QStringLiteral("ratio"));
    settings->beginGroup(QStringLiteral("Source-") + sourceId);
    return settings;
}

// Gives the text an object has in a warning. It holds the object's address, which differs from run
// to run, so the expected messages have to be built while the test runs. The QDebug is a temporary
// so that its output is flushed into the string before it is returned.
QString debugText(const QObject *object)
{
    QString text;
    QDebug(&text).nospace() << object;
    return text;
}

} // namespace

// Drives the source with a fake clock, so that hours of use take no real time. The usual course is
// to attach a source, let the event loop take the first sample, advance the clock and then change
// the property. The time that has passed goes to the value held before the change, and the
// interval still running is included when the shares are read. Most expectations are therefore
// lists of seconds, which expectedShares() converts.
class tst_PropertyRatioSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so that seconds stored by one row are not
    // loaded by the next.
    void init()
    {
        MireloTest::TestEnvironment::clearStorage();
        QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
        QCoreApplication::setApplicationName(QStringLiteral("app"));
    }

    void firstSampleFollowsOnTheEventLoop()
    {
        MireloTest::FakeClock clock;
        Switch object;
        object.setMode(1);
        PropertyRatioSource source(&object, "mode", sourceId);
        clock.advance(5000);
        // Nothing was sampled in the constructor, so these seconds belong to no value.
        QCOMPARE(shares(source), Shares());

        // Lets the first sample happen; from here on the time belongs to mode 1.
        QCoreApplication::processEvents();
        clock.advance(3000);
        object.setMode(2);
        clock.advance(9000);
        // The 9 seconds of mode 2 count although no change has ended them. With the first 5
        // seconds left out the total is 12, so the shares are 0.25 and 0.75.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("1"), 3}, {QStringLiteral("2"), 9}}));
    }

    // An interval has to be longer than one second to count at all, and then its fraction is
    // dropped, not carried over: 2900 ms adds 2, 1001 ms adds 1, and exactly 1000 ms adds nothing.
    void wholeSecondsOnly_data()
    {
        QTest::addColumn<int>("heldMSecs");
        QTest::addColumn<int>("credited");
        QTest::addRow("2.9 s adds 2") << 2900 << 2;
        QTest::addRow("exactly 1 s adds nothing") << 1000 << 0;
        QTest::addRow("1.001 s adds 1") << 1001 << 1;
        QTest::addRow("half a second adds nothing") << 500 << 0;
    }

    void wholeSecondsOnly()
    {
        QFETCH(int, heldMSecs);
        QFETCH(int, credited);
        MireloTest::FakeClock clock;
        Switch object;
        object.setMode(1);
        PropertyRatioSource source(&object, "mode", sourceId);
        QCoreApplication::processEvents();

        clock.advance(heldMSecs);
        object.setMode(2);
        clock.advance(10000);
        QList<std::pair<QString, int>> expected{{QStringLiteral("2"), 10}};
        // A value that was credited with nothing has no entry, not an entry of zero. For 2900 ms
        // the shares are 2/12 and 10/12.
        if (credited)
            expected.prepend({QStringLiteral("1"), credited});
        QCOMPARE(shares(source), expectedShares(expected));
    }

    void sharesOfTheTotal()
    {
        MireloTest::FakeClock clock;
        Switch object;
        PropertyRatioSource source(&object, "mode", sourceId);
        QCoreApplication::processEvents();
        QCOMPARE(shares(source), Shares());

        // No time has passed since the first sample, so mode 0 gets no entry.
        object.setMode(1);
        clock.advance(30000);
        object.setMode(2);
        clock.advance(50000);
        object.setMode(1);
        clock.advance(40000);
        // Separate intervals of one value add up: mode 1 has 30 + 40 of the 120 seconds.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("1"), 70}, {QStringLiteral("2"), 50}}));
    }

    void valueMappings()
    {
        MireloTest::FakeClock clock;
        Switch object;
        PropertyRatioSource source(&object, "mode", sourceId);
        source.addValueMapping(0, QStringLiteral("list"));
        source.addValueMapping(1, QStringLiteral("icons"));
        // A second mapping for the same value replaces the first, so mode 0 is reported as "grid".
        source.addValueMapping(0, QStringLiteral("grid"));
        // A value mapped to an empty text is no value: its time is not counted.
        source.addValueMapping(3, QString());
        QCoreApplication::processEvents();

        clock.advance(10000);
        object.setMode(1);
        clock.advance(20000);
        object.setMode(2);
        clock.advance(10000);
        object.setMode(3);
        clock.advance(40000);
        // Mode 2 has no mapping and appears as its own number. The 40 seconds of mode 3 are
        // missing from the total too, which is 40 and not 80, giving 0.25, 0.5 and 0.25.
        QCOMPARE(
            shares(source),
            expectedShares({{QStringLiteral("grid"), 10}, {QStringLiteral("icons"), 20}, {QStringLiteral("2"), 10}}));
    }

    // Plain values (ints, enums, doubles, bools) are read without a QVariant and their
    // texts remembered; they must come out as the general reading and mapping give them.
    void valuesOfEveryKind_data()
    {
        QTest::addColumn<QByteArray>("property");
        // A flat list in which each value is followed by its text.
        QTest::addColumn<QVariantList>("mappings");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("texts");

        const auto small = QVariant::fromValue(Values::Small);
        const auto large = QVariant::fromValue(Values::Large);
        QTest::addRow("int") << QByteArray("count") << QVariantList{0, QStringLiteral("zero")} << QVariantList{0, 1, 0}
                             << QStringList{QStringLiteral("zero"), QStringLiteral("1"), QStringLiteral("zero")};
        // Mappings are matched across types: the int 1 finds an entry made for the double 1.0, and
        // in the next row one made for the text "1".
        QTest::addRow("int mapped by a double")
            << QByteArray("count") << QVariantList{1.0, QStringLiteral("one")} << QVariantList{1, 2}
            << QStringList{QStringLiteral("one"), QStringLiteral("2")};
        QTest::addRow("int mapped by its text")
            << QByteArray("count") << QVariantList{QStringLiteral("1"), QStringLiteral("one")} << QVariantList{1, 2}
            << QStringList{QStringLiteral("one"), QStringLiteral("2")};
        QTest::addRow("enum") << QByteArray("kind") << QVariantList{large, QStringLiteral("big")}
                              << QVariantList{small, large}
                              << QStringList{QStringLiteral("Small"), QStringLiteral("big")};
        // Negative zero equals zero and has to find the same mapping, so the first and last
        // intervals both go to "none": 10 + 12 seconds against 11 for 1.5.
        QTest::addRow("zero of either sign")
            << QByteArray("ratio") << QVariantList{0.0, QStringLiteral("none")} << QVariantList{0.0, 1.5, -0.0}
            << QStringList{QStringLiteral("none"), QStringLiteral("1.5"), QStringLiteral("none")};
        QTest::addRow("bool") << QByteArray("on") << QVariantList{true, QStringLiteral("on")}
                              << QVariantList{true, false}
                              << QStringList{QStringLiteral("on"), QStringLiteral("false")};
        QTest::addRow("string") << QByteArray("text") << QVariantList{QStringLiteral("a"), QStringLiteral("A")}
                                << QVariantList{QStringLiteral("a"), QStringLiteral("b")}
                                << QStringList{QStringLiteral("A"), QStringLiteral("b")};
        QTest::addRow("variant") << QByteArray("any") << QVariantList{2, QStringLiteral("two")}
                                 << QVariantList{2, QStringLiteral("x")}
                                 << QStringList{QStringLiteral("two"), QStringLiteral("x")};
        QVariantList many;
        QStringList manyTexts;
        // Twenty different values, gone through twice. Each one returns after nineteen others,
        // when its remembered text may have given way to theirs, and still has to come out the
        // same.
        for (int i = 0; i < 40; ++i) {
            many.append(i % 20);
            manyTexts.append(QString::number(i % 20));
        }
        QTest::addRow("more values than are remembered") << QByteArray("count") << QVariantList() << many << manyTexts;
    }

    void valuesOfEveryKind()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariantList, mappings);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, texts);

        MireloTest::FakeClock clock;
        Values object;
        PropertyRatioSource source(&object, property.constData(), sourceId);
        // Takes the mappings two at a time; the bound keeps the second index inside the list.
        for (qsizetype i = 0; i + 1 < mappings.size(); i += 2)
            source.addValueMapping(mappings.at(i), mappings.at(i + 1).toString());
        QList<std::pair<QString, int>> seconds;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QVERIFY(object.setProperty(property.constData(), values.at(i)));
            // Setting a value equal to the current one emits nothing, as with Small, which is the
            // initial kind. The extra signal makes every round notify.
            Q_EMIT object.changed();
            QCoreApplication::processEvents();
            // The clock moves after the value is set, so round i belongs to value i. Each round is
            // a second longer than the one before, which makes seconds credited to the wrong value
            // change the shares. For the ints 0, 1, 0 the rounds last 10, 11 and 12 seconds.
            clock.advance(10000 + 1000 * i);
            seconds.append({texts.at(i), 10 + int(i)});
        }
        QMap<QString, int> total;
        // The same text can occur in several rounds, and expectedShares() takes each text once, so
        // the seconds are summed first: "zero" gets 22 and "1" gets 11.
        for (const auto &entry : std::as_const(seconds))
            total[entry.first] += entry.second;
        QList<std::pair<QString, int>> summed;
        for (auto it = total.cbegin(); it != total.cend(); ++it)
            summed.append({it.key(), it.value()});
        QCOMPARE(shares(source), expectedShares(summed));
    }

    // Seconds are filed under the text that applied when they were counted. A later mapping leaves
    // the 10 seconds of "1" where they are and affects new intervals only. It must also displace a
    // text already remembered for the value, or the last 30 seconds would go to "1" as well.
    void mappingAddedAfterTheValueWasSeen()
    {
        MireloTest::FakeClock clock;
        Switch object;
        PropertyRatioSource source(&object, "mode", sourceId);
        object.setMode(1);
        QCoreApplication::processEvents();
        clock.advance(10000);
        object.setMode(2);
        clock.advance(10000);
        source.addValueMapping(1, QStringLiteral("one"));
        object.setMode(1);
        clock.advance(30000);
        QCOMPARE(shares(source),
                 expectedShares({{QStringLiteral("1"), 10}, {QStringLiteral("2"), 10}, {QStringLiteral("one"), 30}}));
    }

    void attachmentWarnings()
    {
        MireloTest::FakeClock clock;
        Switch object;
        object.setObjectName(QStringLiteral("switch"));

        // The expected message has to be announced before the constructor that causes it.
        // ignoreMessage() also fails the test if the warning does not come, so this checks that it
        // is given.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Property \"nope\" not found in ")
                                                      + debugText(&object) + QStringLiteral(" !")));
        PropertyRatioSource missing(&object, "nope", sourceId);
        QCoreApplication::processEvents();
        clock.advance(5000);
        QCOMPARE(shares(missing), Shares());
        clock.advance(5000);
        QCOMPARE(shares(missing), Shares());

        // Without a notification the value is read only when the source is sampled, and each
        // interval goes to the value read at its start.
        QTest::ignoreMessage(QtWarningMsg, "Property \"quiet\" has no notification signal!");
        object.setQuiet(1);
        PropertyRatioSource silent(&object, "quiet", sourceId);
        // This call takes the first reading, the value 1, without any pass through the event loop.
        QCOMPARE(shares(silent), Shares());
        clock.advance(4000);
        object.setQuiet(2);
        clock.advance(6000);
        // The change after 4 seconds goes unnoticed, so all 10 seconds go to 1. This call then
        // reads 2, which receives the next 2 seconds.
        QCOMPARE(shares(silent), expectedShares({{QStringLiteral("1"), 10}}));
        clock.advance(2000);
        QCOMPARE(shares(silent), expectedShares({{QStringLiteral("1"), 10}, {QStringLiteral("2"), 2}}));

        // Neither an empty name nor a missing object is worth a warning.
        PropertyRatioSource unset(nullptr, nullptr, sourceId);
        // Naming a property while there is no object leaves nothing to read, so no time is
        // counted.
        unset.setPropertyName(QStringLiteral("mode"));
        clock.advance(3000);
        QCOMPARE(shares(unset), Shares());
    }

    void sameNameDoesNotReattach()
    {
        MireloTest::FakeClock clock;
        Switch object;
        object.setMode(1);
        PropertyRatioSource source(&object, "mode", sourceId);
        QCoreApplication::processEvents();
        clock.advance(3000);
        source.setPropertyName(QStringLiteral("mode"));
        source.setObject(&object);
        QCoreApplication::processEvents();
        clock.advance(2000);
        // A re-attachment would have restarted the clock and dropped the first 3 seconds.
        object.setMode(2);
        clock.advance(5000);
        // Mode 1 has its 3 seconds from before the repeated setters and the 2 from after them.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("1"), 5}, {QStringLiteral("2"), 5}}));
    }

    void reattachmentRestartsWithoutCrediting_data()
    {
        QTest::addColumn<bool>("newObject");
        QTest::addRow("new object") << true;
        QTest::addRow("new property name") << false;
    }

    void reattachmentRestartsWithoutCrediting()
    {
        QFETCH(bool, newObject);
        MireloTest::FakeClock clock;
        Switch first;
        first.setMode(1);
        first.setLabel(QStringLiteral("two"));
        Switch second;
        second.setMode(2);
        PropertyRatioSource source(&first, "mode", sourceId);
        QCoreApplication::processEvents();
        // These 4 seconds are pending when the source is attached elsewhere, and they are dropped.
        clock.advance(4000);
        if (newObject)
            source.setObject(&second);
        else
            source.setPropertyName(QStringLiteral("label"));
        QCOMPARE(source.object(), newObject ? &second : &first);
        QCOMPARE(source.propertyName(), QLatin1String(newObject ? "mode" : "label"));
        // The new attachment takes its first sample on the event loop, as the first one did.
        QCoreApplication::processEvents();
        clock.advance(3000);
        // With a single entry the share is 1 whatever the seconds are. What this shows is that the
        // former value "1" has no entry, so none of its 4 seconds were credited.
        QCOMPARE(shares(source), expectedShares({{newObject ? QStringLiteral("2") : QStringLiteral("two"), 3}}));
    }

    void formerObjectNoLongerSamples()
    {
        MireloTest::FakeClock clock;
        Switch first;
        Switch second;
        second.setMode(5);
        PropertyRatioSource source(&first, "mode", sourceId);
        // The source moves on before the event loop has run, so the first object is not sampled at
        // all and its mode 0 must not appear.
        source.setObject(&second);
        QCoreApplication::processEvents();
        clock.advance(1500);
        // A sample here would drop half a second from each interval.
        first.setMode(9);
        clock.advance(1500);
        second.setMode(6);
        clock.advance(3000);
        const Shares expected = expectedShares({{QStringLiteral("5"), 3}, {QStringLiteral("6"), 3}});
        // Mode 5 ran for 1.5 + 1.5 seconds as one interval, which makes 3. Split in two, it would
        // have been credited with 1 + 1.
        QCOMPARE(shares(source), expected);

        // An object without the property is not read, not even through the property resolved
        // on the earlier object.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Property \"mode\" not found in ")
                                                      + debugText(this) + QStringLiteral(" !")));
        // The seconds of mode 6 were already counted when the shares were read above, so this
        // change of object does not lose them, unlike seconds still pending in
        // reattachmentRestartsWithoutCrediting().
        source.setObject(this);
        QCOMPARE(shares(source), expected);
        clock.advance(7000);
        QCOMPARE(shares(source), expected);
    }

    void destroyedObjectKeepsItsCounts()
    {
        MireloTest::FakeClock clock;
        auto object = std::make_unique<Switch>();
        object->setMode(1);
        PropertyRatioSource source(object.get(), "mode", sourceId);
        QCoreApplication::processEvents();
        clock.advance(5000);
        object->setMode(2);
        clock.advance(5000);
        object.reset();
        // The source lets go of a destroyed object by itself, so its pointer is null and not
        // dangling.
        QCOMPARE(source.object(), nullptr);
        clock.advance(60000);
        // The interval that was running when the object died is credited to mode 2, the value
        // known from its start. The minute after that belongs to no value.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("1"), 5}, {QStringLiteral("2"), 5}}));
    }

    void objectSignallingItsDestructionEarlyIsNotReadWhileDying()
    {
        MireloTest::FakeClock clock;
        auto object = std::make_unique<EarlyDestroyedSwitch>();
        PropertyRatioSource source(object.get(), "mode", sourceId);
        QCoreApplication::processEvents();
        clock.advance(5000);
        object.reset();
        QCOMPARE(EarlyDestroyedSwitch::readsWhileDying, 0);
        clock.advance(60000);
        // The 5 seconds are credited from the earlier reading, with no need to ask the dying
        // object again.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("2"), 5}}));
    }

    void storeAddsToWhatTheSettingsHold()
    {
        MireloTest::FakeClock clock;
        // Stands for 100 seconds counted in an earlier run.
        sourceGroup()->setValue(QStringLiteral("list"), 100);
        Switch object;
        object.setLabel(QStringLiteral("list"));
        PropertyRatioSource source(&object, "label", sourceId);
        source.load(sourceGroup().get());
        QCoreApplication::processEvents();
        clock.advance(30000);
        object.setLabel(QStringLiteral("grid"));
        clock.advance(10000);
        const Shares before = shares(source);
        // The loaded 100 and the new 30 seconds make 130, before anything has been stored.
        QCOMPARE(before, expectedShares({{QStringLiteral("list"), 130}, {QStringLiteral("grid"), 10}}));

        source.store(sourceGroup().get());
        auto settings = sourceGroup();
        QCOMPARE(settings->value(QStringLiteral("list")).toInt(), 130);
        QCOMPARE(settings->value(QStringLiteral("grid")).toInt(), 10);
        QCOMPARE(settings->value(QStringLiteral("dataSourceCommonSettings/activeState")).toBool(), true);
        // Storing turns pending seconds into stored ones; they must be neither lost nor counted
        // twice in the shares.
        QCOMPARE(shares(source), before);
        // Stored seconds are no longer pending: a second store adds nothing.
        source.store(sourceGroup().get());
        QCOMPARE(sourceGroup()->value(QStringLiteral("list")).toInt(), 130);

        // Another instance of the application stored meanwhile; its seconds are kept.
        sourceGroup()->setValue(QStringLiteral("list"), 500);
        object.setLabel(QStringLiteral("list"));
        clock.advance(20000);
        source.store(sourceGroup().get());
        // The 20 new seconds are added to the 500 now in the settings. Writing the source's own
        // total instead would give 150 and wipe out the other instance's time.
        QCOMPARE(sourceGroup()->value(QStringLiteral("list")).toInt(), 520);
        QCOMPARE(sourceGroup()->value(QStringLiteral("grid")).toInt(), 10);

        PropertyRatioSource restarted(&object, "label", sourceId);
        restarted.load(sourceGroup().get());
        // Only loaded seconds are shown here, since no time has passed for this source. The call
        // also reads the current label, so the next interval goes to "list".
        QCOMPARE(shares(restarted), expectedShares({{QStringLiteral("list"), 520}, {QStringLiteral("grid"), 10}}));

        // A reload, as after a change of product, keeps what was counted since.
        clock.advance(10000);
        object.setLabel(QStringLiteral("grid"));
        restarted.load(sourceGroup().get());
        // The reload replaces the loaded 520 and keeps the 10 counted since. Adding the loaded
        // counts a second time would give 1050.
        QCOMPARE(shares(restarted), expectedShares({{QStringLiteral("list"), 530}, {QStringLiteral("grid"), 10}}));
    }

    void loadReadsBadCountsAsZero_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("seconds");
        QTest::addRow("number") << QVariant(10) << 10;
        QTest::addRow("negative") << QVariant(-5) << 0;
        QTest::addRow("text") << QVariant(QStringLiteral("lots")) << 0;
    }

    // Stored counts can be edited by hand, so whatever is not a positive number must not distort
    // the total. A stored 10 gives both texts 0.5; for -5 or "lots" the old text has a share of 0
    // and the new one has 1.
    void loadReadsBadCountsAsZero()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, seconds);
        MireloTest::FakeClock clock;
        sourceGroup()->setValue(QStringLiteral("old"), stored);
        Switch object;
        object.setLabel(QStringLiteral("new"));
        PropertyRatioSource source(&object, "label", sourceId);
        source.load(sourceGroup().get());
        QCoreApplication::processEvents();
        clock.advance(10000);
        // A value with no seconds at all is still listed.
        QCOMPARE(shares(source), (Shares{{QStringLiteral("old"), seconds / (10.0 + seconds)},
                                         {QStringLiteral("new"), 10.0 / (10.0 + seconds)}}));
    }

    void resetClearsTheGroup()
    {
        MireloTest::FakeClock clock;
        Switch object;
        object.setLabel(QStringLiteral("list"));
        PropertyRatioSource source(&object, "label", sourceId);
        // Being inactive does not stop the counting, as the seconds stored at the end of this test
        // show. The state is also set to something other than the default so that its survival can
        // be checked.
        source.setActive(false);
        QCoreApplication::processEvents();
        clock.advance(20000);
        source.store(sourceGroup().get());
        QVERIFY(sourceGroup()->contains(QStringLiteral("dataSourceCommonSettings/activeState")));

        clock.advance(1500);
        source.reset(sourceGroup().get());
        auto settings = sourceGroup();
        // Keys and subgroups are looked at separately, because the counts are keys while the
        // active state lives in a subgroup.
        QCOMPARE(settings->childKeys(), QStringList());
        QCOMPARE(settings->childGroups(), QStringList());
        // The reset removes the stored state but not the one in memory, which the next store()
        // writes back as false.
        QCOMPARE(source.isActive(), false);

        // The interval running at the reset still goes to the value current then.
        clock.advance(1000);
        // The interval spans the reset: 1500 + 1000 ms are 2 whole seconds. Had the reset
        // restarted the clock, the last 1000 ms would have added nothing and there would be no
        // entry. The 20 seconds stored before are gone.
        QCOMPARE(shares(source), expectedShares({{QStringLiteral("list"), 2}}));
        source.store(sourceGroup().get());
        settings = sourceGroup();
        QCOMPARE(settings->value(QStringLiteral("list")).toInt(), 2);
        QCOMPARE(settings->value(QStringLiteral("dataSourceCommonSettings/activeState")).toBool(), false);
    }

    // The value texts serve as settings keys, in which QSettings takes a slash for a group
    // separator. Texts with slashes therefore need another form, and texts that merely look
    // escaped, such as "%2F", must not be unescaped on loading. The last two rows are names of
    // groups inside the source's own group, with which a value of the same name must not collide.
    void awkwardTextsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("slash") << QStringLiteral("docs/api");
        QTest::addRow("leading and trailing slashes") << QStringLiteral("/root/");
        QTest::addRow("slashes only") << QStringLiteral("//");
        QTest::addRow("slash and escapes") << QStringLiteral("100%/%2F");
        QTest::addRow("escape-like, no slash") << QStringLiteral("%2F");
        QTest::addRow("backslash") << QStringLiteral("C:\\temp");
        QTest::addRow("percent") << QStringLiteral("100%");
        QTest::addRow("spaces") << QStringLiteral(" two words ");
        QTest::addRow("non-ASCII") << QStringLiteral("Grüße ✓ 表");
        QTest::addRow("INI syntax") << QStringLiteral("[a];b=c#d");
        QTest::addRow("name of the common group") << QStringLiteral("dataSourceCommonSettings");
        QTest::addRow("name of the group of slashed texts") << QStringLiteral("valueTextsWithSlash");
    }

    void awkwardTextsRoundTrip()
    {
        QFETCH(QString, text);
        MireloTest::FakeClock clock;
        Switch object;
        object.setLabel(text);
        {
            PropertyRatioSource source(&object, "label", sourceId);
            QCoreApplication::processEvents();
            clock.advance(5000);
            source.store(sourceGroup().get());
            clock.advance(3000);
            // The second store has to find the entry written by the first to reach 5 + 3 = 8
            // seconds, so the key must be formed the same way for reading and writing.
            source.store(sourceGroup().get());
        }
        // A text without a slash is its own key. For the others only the round trip is checked,
        // not where they are kept.
        if (!text.contains(QLatin1Char('/')))
            QCOMPARE(sourceGroup()->value(text).toInt(), 8);

        object.setLabel(QStringLiteral("reference"));
        PropertyRatioSource restarted(&object, "label", sourceId);
        restarted.load(sourceGroup().get());
        // The stored active state must survive even when the value text is the name of the group
        // that holds it.
        QVERIFY(restarted.isActive());
        QCoreApplication::processEvents();
        clock.advance(8000);
        // Both texts have 8 seconds, so each share is 0.5. A lost or doubled count would upset the
        // balance, and a text altered on the way would turn up under another name.
        QCOMPARE(shares(restarted), expectedShares({{text, 8}, {QStringLiteral("reference"), 8}}));
    }

    void reportThroughTheProvider()
    {
        MireloTest::FakeClock clock;
        Switch object;
        object.setMode(1);
        Provider provider;
        auto source = new PropertyRatioSource(&object, "mode", sourceId);
        source->setName(QStringLiteral("View mode"));
        source->setDescription(QStringLiteral("How long each view mode is used."));
        provider.addDataSource(source);
        QCOMPARE(source->name(), QStringLiteral("View mode"));

        // Before any time is counted the source is present with an empty object. A missing entry
        // would be an undefined value, which does not compare equal.
        QCOMPARE(report(&provider).value(sourceId), QJsonValue(QJsonObject()));
        QCoreApplication::processEvents();
        clock.advance(30000);
        object.setMode(2);
        clock.advance(90000);
        // The seconds are 30 and 90 of 120. Both shares, 0.25 and 0.75, are exact in binary, so
        // they pass through the JSON text unchanged.
        QCOMPARE(report(&provider).value(sourceId).toObject(),
                 (QJsonObject{{QStringLiteral("1"), QJsonObject{{QStringLiteral("property"), 0.25}}},
                              {QStringLiteral("2"), QJsonObject{{QStringLiteral("property"), 0.75}}}}));
    }

private:
    // Calls jsonData by name through the meta-object and parses the result. If the call cannot be
    // made, an object saying so is returned, which makes the caller's comparison fail with a
    // readable reason. Text that is not a JSON object gives an empty object.
    static QJsonObject report(Provider *provider)
    {
        QByteArray json;
        if (!QMetaObject::invokeMethod(provider, "jsonData", Q_RETURN_ARG(QByteArray, json),
                                       Q_ARG(Vantora::Provider::TelemetryMode, Provider::DetailedUsageStatistics)))
            return QJsonObject{{QStringLiteral("invokeMethod"), QStringLiteral("failed")}};
        return QJsonDocument::fromJson(json).object();
    }
};

MIRELO_TEST_MAIN(tst_PropertyRatioSource)
#include "tst_propertyratiosource.moc"
