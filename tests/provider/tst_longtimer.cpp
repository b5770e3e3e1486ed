// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "testenvironment.h"

#include "common/longtimer_p.h"

#include <QtTest/QSignalSpy>

#include <limits>

using MireloTest::FakeClock;
using Vantora::LongTimer;

namespace {

constexpr qint64 dayMSecs = qint64(24) * 3600 * 1000;

//! A few passes of the event loop, enough for a QTimer of no interval to fire.
void runPasses()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// The timer measures its delay on the clock, which stands still here until the test moves
// it; a wait of one QTimer no longer than 0 ms makes each re-arming a pass of the loop.
class tst_LongTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zeroOrNegativeFiresOnTheNextPass_data()
    {
        QTest::addColumn<qint64>("delay");
        QTest::addRow("zero") << qint64(0);
        QTest::addRow("negative") << -dayMSecs;
    }

    void zeroOrNegativeFiresOnTheNextPass()
    {
        QFETCH(qint64, delay);
        FakeClock clock;
        LongTimer timer;
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(delay);
        QCOMPARE(timer.interval(), delay);
        QVERIFY(timer.isActive());
        QCOMPARE(fired.count(), 0);
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!timer.isActive());
    }

    // A delay longer than one wait is split into several, and fires once, when it is due.
    void longDelayIsReArmedUntilDue()
    {
        FakeClock clock;
        LongTimer timer(nullptr, 0);
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(150);
        runPasses();
        QCOMPARE(fired.count(), 0);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.remainingTime(), 150);

        clock.advance(100);
        runPasses();
        QCOMPARE(fired.count(), 0);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.remainingTime(), 50);

        clock.advance(50);
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!timer.isActive());
        clock.advance(1000);
        runPasses();
        QCOMPARE(fired.count(), 1);
    }

    void delaysBeyondOneQTimerAreKept_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addRow("ninety days") << qint64(90);
        QTest::addRow("the longest interval in days") << qint64(std::numeric_limits<int>::max());
    }

    // Past what one QTimer holds, the delay is kept whole: nothing fires a day before it.
    void delaysBeyondOneQTimerAreKept()
    {
        QFETCH(qint64, days);
        const qint64 delay = days * dayMSecs;
        FakeClock clock;
        LongTimer timer(nullptr, 0);
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(delay);
        QCOMPARE(timer.interval(), delay);
        clock.advance(delay - dayMSecs);
        runPasses();
        QCOMPARE(fired.count(), 0);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.remainingTime(), dayMSecs);
        clock.advance(dayMSecs);
        QTRY_COMPARE(fired.count(), 1);
    }

    void stopEndsTheDelay()
    {
        FakeClock clock;
        LongTimer timer(nullptr, 0);
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(90 * dayMSecs);
        timer.stop();
        QVERIFY(!timer.isActive());
        clock.advance(91 * dayMSecs);
        runPasses();
        QCOMPARE(fired.count(), 0);
    }

    void restartReplacesThePendingDelay()
    {
        FakeClock clock;
        LongTimer timer;
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(30 * dayMSecs);
        timer.start(0);
        QTRY_COMPARE(fired.count(), 1);
        runPasses();
        QCOMPARE(fired.count(), 1);
    }
};

MIRELO_TEST_MAIN(tst_LongTimer)
#include "tst_longtimer.moc"
