// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "http/connectionlimits.h"
#include "testenvironment.h"

#include <QtTest/QTest>

#include <memory>
#include <vector>

using namespace mirelo::server;
using namespace std::chrono_literals;

namespace {

using Stage = LimitedConnection::Stage;
constexpr auto headerDeadline = 5s;

class Connection final : public LimitedConnection
{
public:
    // Leaves the connection registered; the test calls remove() itself, which keeps the request to
    // go apart from the actual departure.
    void evict() override { ++evictions; }
    int evictions = 0;
};

struct Entry
{
    Stage stage;
    std::chrono::milliseconds age; //!< since its current request began
};

} // namespace

// Qt needs the metatype to carry the vector in a test data column.
Q_DECLARE_METATYPE(std::vector<Entry>)

class tst_ConnectionLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slowestEvicted_data()
    {
        QTest::addColumn<std::vector<Entry>>("entries");
        QTest::addColumn<int>("evicted"); //!< index into entries, -1 for none

        // Ages here are at least 1 s, because a header that has only just begun is spared, as
        // newcomerGetsItsGrace() shows.
        QTest::addRow("the oldest header") << std::vector<Entry>{{Stage::Header, 2s}, {Stage::Header, 3s}} << 1;
        // Within the deadline the stage outweighs age: the header of 1 s goes although the body is
        // 3 s old.
        QTest::addRow("a header before an older body")
            << std::vector<Entry>{{Stage::Body, 3s}, {Stage::Header, 1s}} << 1;
        // At 9 s the body has outlasted the 5 s deadline, which reverses the choice of the row
        // above.
        QTest::addRow("a body stuck for longer than a header deadline")
            << std::vector<Entry>{{Stage::Body, 9s}, {Stage::Header, 1s}} << 0;
        QTest::addRow("a closing connection first")
            << std::vector<Entry>{{Stage::Header, 4s}, {Stage::Closing, 1s}} << 1;
        QTest::addRow("never one being answered")
            << std::vector<Entry>{{Stage::Answering, 9s}, {Stage::Header, 1s}} << 1;
        QTest::addRow("none but those being answered") << std::vector<Entry>{{Stage::Answering, 9s}} << -1;
    }
    void slowestEvicted()
    {
        QFETCH(std::vector<Entry>, entries);
        QFETCH(int, evicted);
        // The cap equals the number of entries, so the limits are exactly full once all are added.
        ConnectionLimits limits(entries.size(), 1024, headerDeadline);
        std::vector<std::unique_ptr<Connection>> connections;
        const auto now = LimitedConnection::Clock::now();
        for (const Entry &entry : entries) {
            connections.push_back(std::make_unique<Connection>());
            // One shared now keeps the age differences exact, however long the loop takes.
            connections.back()->enter(entry.stage, now - entry.age);
            limits.add(*connections.back());
        }
        QVERIFY(!limits.hasRoom());

        const ConnectionLimits::Eviction eviction = limits.evictSlowest();
        QCOMPARE(eviction.outcome,
                 evicted < 0 ? ConnectionLimits::Eviction::NoneEvictable : ConnectionLimits::Eviction::Evicted);
        // An expected index of -1 equals no i, so then every connection must have been left alone.
        for (size_t i = 0; i < connections.size(); ++i)
            QCOMPARE(connections[i]->evictions, int(i) == evicted ? 1 : 0);
        if (evicted < 0)
            return;
        // Room is made as soon as the eviction is asked for, and the evicted is not asked twice.
        QVERIFY(limits.hasRoom());
        limits.evictSlowest();
        QCOMPARE(connections[size_t(evicted)]->evictions, 1);
        // The room was already given back at eviction, and removal must not count it twice: two
        // entries leave one.
        limits.remove(*connections[size_t(evicted)]);
        QCOMPARE(limits.connections(), entries.size() - 1);
    }

    void newcomerGetsItsGrace()
    {
        ConnectionLimits limits(1, 1024, headerDeadline);
        Connection young;
        const auto now = LimitedConnection::Clock::now();
        young.enter(Stage::Header, now);
        limits.add(young);
        const ConnectionLimits::Eviction eviction = limits.evictSlowest();
        QCOMPARE(eviction.outcome, ConnectionLimits::Eviction::NotYet);
        // The retry time is checked as a range, after now and at most 5 s later, so the exact
        // length of the grace may change.
        QVERIFY(eviction.retryAt > now);
        QVERIFY(eviction.retryAt <= now + headerDeadline);
        QCOMPARE(young.evictions, 0);
        limits.remove(young);
        QVERIFY(limits.hasRoom());
    }

    void bytesHeldWithinTheBudget()
    {
        ConnectionLimits limits(10, 1000, headerDeadline);
        std::size_t first = 0;
        std::size_t second = 0;
        // hold() sets a holder's total rather than adding to it. After 600 for first, 500 for
        // second would make 1100 and is refused, leaving second at 0, while 400 fits exactly.
        // Lowering first to 100 then makes room for second to hold 900.
        QVERIFY(limits.hold(first, 600));
        QVERIFY(!limits.hold(second, 500));
        QCOMPARE(second, std::size_t(0));
        QVERIFY(limits.hold(second, 400));
        QCOMPARE(limits.pendingBytes(), std::size_t(1000));
        QVERIFY(limits.hold(first, 100));
        QVERIFY(limits.hold(second, 900));
        QVERIFY(limits.hold(first, 0));
        QVERIFY(limits.hold(second, 0));
        QCOMPARE(limits.pendingBytes(), std::size_t(0));
    }

    void defaultCapLeavesDescriptorsFree_data()
    {
        QTest::addColumn<int>("fileLimit");
        QTest::addRow("tiny") << 32;
        QTest::addRow("small") << 128;
        QTest::addRow("common default") << 1024;
        QTest::addRow("systemd's hard default") << 524288;
    }
    void defaultCapLeavesDescriptorsFree()
    {
        QFETCH(int, fileLimit);
        const std::size_t cap = ConnectionLimits::defaultConnectionCap(std::size_t(fileLimit));
        // Even the smallest limit must admit one connection; for 32 descriptors the cap may lie
        // between 1 and 24.
        QVERIFY(cap >= 1);
        // The store, the listeners and the connections being turned away need their share.
        QVERIFY2(cap <= std::size_t(fileLimit) * 3 / 4, qPrintable(QString::number(cap)));
    }
};

MIRELO_TEST_MAIN(tst_ConnectionLimits)
#include "tst_connectionlimits.moc"
