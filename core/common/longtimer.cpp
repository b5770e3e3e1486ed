// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/longtimer_p.h"

using namespace Vantora;

// A long delay is waited out in slices. When the inner timer fires, the time measured since
// start() decides between another slice and timeout(). start() sets the delay and the starting
// point before arming, because remainingTime() reads both.
LongTimer::LongTimer(QObject *parent, qint64 longestWait)
    : QObject(parent)
    , longestWait(longestWait)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        if (remainingTime() <= 0)
            Q_EMIT timeout();
        else
            armForRemainingTime();
    });
}

void LongTimer::start(qint64 msecs)
{
    requestedMSecs = msecs;
    sinceStart.start();
    armForRemainingTime();
}

void LongTimer::stop()
{
    timer.stop();
}

bool LongTimer::isActive() const
{
    return timer.isActive();
}

qint64 LongTimer::interval() const
{
    return requestedMSecs;
}

qint64 LongTimer::remainingTime() const
{
    return requestedMSecs - sinceStart.elapsed();
}

void LongTimer::armForRemainingTime()
{
    // With 5000 ms left and longestWait 2000, the slices are about 2000, 2000 and 1000.
    timer.start(int(qBound<qint64>(0, remainingTime(), longestWait)));
}
