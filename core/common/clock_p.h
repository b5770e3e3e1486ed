// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_CLOCK_P_H
#define MIRELOCORE_CLOCK_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QDateTime>

namespace Vantora {

/*! The library's source of time: the local date-time and a monotonic count of
 *  milliseconds. Everything that measures seconds, minutes or days reads it, so tests
 *  can install a clock of their own and check computed delays without waiting.
 */
class MIRELOCORE_AUTOTEST_EXPORT Clock
{
public:
    virtual ~Clock();

    virtual QDateTime now() const;
    virtual qint64 monotonicMSecs() const;
    //! Like monotonicMSecs(), with a resolution of a few milliseconds, at a fraction of
    //! the cost on the system clock; an installed clock is read as monotonicMSecs().
    //! Readings are comparable with each other only.
    qint64 coarseMonotonicMSecs() const;

    static const Clock *current();
    //! Installs \a clock (not owned); null restores the system clock.
    static void setCurrent(const Clock *clock);
};

//! A QElapsedTimer that reads the current Clock.
class MIRELOCORE_AUTOTEST_EXPORT ElapsedTimer
{
public:
    void start();
    //! Restarts and returns the milliseconds elapsed before.
    qint64 restart();
    qint64 elapsed() const;
    bool isValid() const;

private:
    qint64 startMSecs = -1;
};

} // namespace Vantora

#endif
