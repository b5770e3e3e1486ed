/*
 * Covers long waits with a chain of single shots, each at most longestWait, re-armed until the
 * deadline has expired.
 */
#include "longtimer_p.h"

using namespace Vantora;

LongTimer::LongTimer(QObject *parent, qint64 longestWait)
    : QObject(parent)
    , longestWait(longestWait)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] {
        if (deadline.hasExpired())
            Q_EMIT timeout();
        else
            armForRemainingTime();
    });
}

void LongTimer::start(qint64 msecs)
{
    requestedMSecs = msecs;
    deadline.setRemainingTime(qMax<qint64>(msecs, 0));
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

// Returns the span as passed to start(), even a negative one, not the time left.
qint64 LongTimer::interval() const
{
    return requestedMSecs;
}

void LongTimer::armForRemainingTime()
{
    // With a longestWait of 1000, start(2500) waits 1000, 1000 and then about 500 ms.
    timer.start(int(qBound<qint64>(0, deadline.remainingTime(), longestWait)));
}
