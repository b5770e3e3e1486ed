// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/clock_p.h"

#include <QtCore/QElapsedTimer>

#include <time.h>

using namespace Vantora;

namespace {
// Time is read through one process-wide pointer, which starts at the system clock and can be
// swapped. ElapsedTimer stores only a start reading and asks the current clock again for each
// result, so a clock swapped in between mixes two time scales.
const Clock systemClock;
const Clock *installedClock = &systemClock;
} // namespace

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::monotonicMSecs() const
{
    // The count begins at the first call, so the first reading is about 0.
    static const QElapsedTimer sinceFirstUse = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return sinceFirstUse.elapsed();
}

qint64 Clock::coarseMonotonicMSecs() const
{
#ifdef CLOCK_MONOTONIC_COARSE
    if (this == &systemClock) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
#endif
    return monotonicMSecs();
}

const Clock *Clock::current()
{
    return installedClock;
}

void Clock::setCurrent(const Clock *clock)
{
    installedClock = clock ? clock : &systemClock;
}

void ElapsedTimer::start()
{
    startMSecs = Clock::current()->monotonicMSecs();
}

qint64 ElapsedTimer::restart()
{
    const qint64 now = Clock::current()->monotonicMSecs();
    const qint64 before = now - startMSecs;
    startMSecs = now;
    return before;
}

qint64 ElapsedTimer::elapsed() const
{
    return Clock::current()->monotonicMSecs() - startMSecs;
}

bool ElapsedTimer::isValid() const
{
    // The initial -1 means never started; both start() and restart() end that state.
    return startMSecs >= 0;
}
