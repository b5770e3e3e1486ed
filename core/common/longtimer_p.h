// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_LONGTIMER_P_H
#define MIRELOCORE_LONGTIMER_P_H

#include "common/autotestexport_p.h"
#include "common/clock_p.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <limits>

namespace Vantora {

/*! A single-shot timer for delays of any length. A QTimer holds at most about 24.8 days,
 *  so longer delays re-arm a shorter timer until the deadline is reached. The deadline is
 *  kept on the current Clock.
 */
class MIRELOCORE_AUTOTEST_EXPORT LongTimer : public QObject
{
    Q_OBJECT
public:
    //! \a longestWait is the most one QTimer is asked to wait; only tests lower it.
    explicit LongTimer(QObject *parent = nullptr, qint64 longestWait = std::numeric_limits<int>::max());

    //! Fires timeout() once, \a msecs from now; zero or negative fires on the next event-loop pass.
    void start(qint64 msecs);
    void stop();
    bool isActive() const;
    //! The delay given to the last start(), in milliseconds.
    qint64 interval() const;
    //! Milliseconds until the delay of the last start() is over; zero or less once it is.
    qint64 remainingTime() const;

Q_SIGNALS:
    void timeout();

private:
    void armForRemainingTime();

    QTimer timer;
    // Milliseconds since start() rather than a QDeadlineTimer, which newer Qt keeps in
    // nanoseconds and turns into "forever" for delays of a few centuries.
    ElapsedTimer sinceStart;
    const qint64 longestWait;
    qint64 requestedMSecs = 0;
};

} // namespace Vantora

#endif
