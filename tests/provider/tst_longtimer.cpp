// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "common/longtimer_p.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include <limits>

using Vantora::LongTimer;

// These tests run on real time, so they check lower bounds tightly and leave generous room upwards
// for a slow machine.
class tst_LongTimer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zeroOrNegativeFiresOnTheNextPass_data()
    {
        QTest::addColumn<qint64>("delay");
        QTest::addRow("zero") << qint64(0);
        QTest::addRow("negative") << qint64(-86400000);
    }

    void zeroOrNegativeFiresOnTheNextPass()
    {
        QFETCH(qint64, delay);
        LongTimer timer;
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(delay);
        QCOMPARE(timer.interval(), delay);
        QVERIFY(timer.isActive());
        // start() must not emit by itself, even when already due; callers can rely on the signal
        // arriving from the event loop.
        QCOMPARE(fired.count(), 0);
        QVERIFY(fired.wait(1000));
        QVERIFY(!timer.isActive());
    }

    // A delay longer than one wait is split into several, and fires once at the end.
    void longDelayIsReArmedUntilDue()
    {
        // The second argument limits a single wait to 20 ms, so 150 ms take about eight waits.
        LongTimer timer(nullptr, 20);
        QSignalSpy fired(&timer, &LongTimer::timeout);
        QElapsedTimer clock;
        clock.start();
        timer.start(150);
        QVERIFY(fired.wait(5000));
        QVERIFY(clock.elapsed() >= 150);
        QCOMPARE(fired.count(), 1);
        QVERIFY(!timer.isActive());
        // Keeps the event loop running to catch a further wait that was armed by mistake after the
        // timeout.
        QTest::qWait(50);
        QCOMPARE(fired.count(), 1);
    }

    void delaysBeyondOneQTimerAreKept_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addRow("ninety days") << qint64(90);
        QTest::addRow("the longest interval in days") << qint64(std::numeric_limits<int>::max());
    }

    void delaysBeyondOneQTimerAreKept()
    {
        QFETCH(qint64, days);
        // The multiplication is 64-bit from the first factor on. Ninety days are 7776000000 ms,
        // beyond the int range of about 24.8 days, and the largest row still fits in a qint64.
        const qint64 delay = days * 24 * 3600 * 1000;
        LongTimer timer;
        QSignalSpy fired(&timer, &LongTimer::timeout);
        timer.start(delay);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), delay);
        QTest::qWait(20);
        QCOMPARE(fired.count(), 0);
        QVERIFY(timer.isActive());
        QVERIFY(timer.remainingTime() > delay - 60000);
        timer.stop();
        QVERIFY(!timer.isActive());
    }

    void restartReplacesThePendingDelay()
    {
        LongTimer timer;
        QSignalSpy fired(&timer, &LongTimer::timeout);
        // Thirty days exceed one int-sized wait, so the restart has to discard the whole remaining
        // delay, not just the current wait.
        timer.start(qint64(30) * 24 * 3600 * 1000);
        timer.start(0);
        QVERIFY(fired.wait(1000));
        QCOMPARE(fired.count(), 1);
    }
};

MIRELO_TEST_MAIN(tst_LongTimer)
#include "tst_longtimer.moc"
