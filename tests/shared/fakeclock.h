// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_FAKECLOCK_H
#define MIRELO_TESTS_FAKECLOCK_H

#include "common/clock_p.h"

namespace MireloTest {

//! A clock that stands still until the test moves it; installed for its own lifetime.
class FakeClock : public Vantora::Clock
{
public:
    explicit FakeClock(const QDateTime &start = QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)))
        : current(start)
    {
        Vantora::Clock::setCurrent(this);
    }
    ~FakeClock() override { Vantora::Clock::setCurrent(nullptr); }

    QDateTime now() const override { return current; }
    qint64 monotonicMSecs() const override { return monotonic; }

    void advance(qint64 msecs)
    {
        current = current.addMSecs(msecs);
        monotonic += msecs;
    }
    void setNow(const QDateTime &time) { current = time; }

private:
    QDateTime current;
    qint64 monotonic = 1000000;
};

} // namespace MireloTest

#endif
