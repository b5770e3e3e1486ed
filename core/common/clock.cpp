#include "common/clock_p.h"

#include <QtCore/QElapsedTimer>

using namespace Vantora;

namespace {
const Clock systemClock;
const Clock *installedClock = &systemClock;
}

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::monotonicMSecs() const
{
    static const QElapsedTimer sinceFirstUse = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return sinceFirstUse.elapsed();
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
    return startMSecs >= 0;
}
