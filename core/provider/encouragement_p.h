// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_ENCOURAGEMENT_P_H
#define MIRELOCORE_ENCOURAGEMENT_P_H

#include "common/autotestexport_p.h"
#include "common/longtimer_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QDateTime>
#include <QtCore/QObject>

namespace Vantora {

/*! When to invite the user to share more: after enough starts and usage time, a delay
 *  into the run, and again only after an interval, as long as there is more to share.
 */
class MIRELOCORE_AUTOTEST_EXPORT Encouragement : public QObject
{
    Q_OBJECT
public:
    //! What the provider knows when the invitation is planned.
    struct State
    {
        bool enabled = true;
        int startCount = 0;
        //! The usage time so far, this run included, in seconds.
        int applicationTime = 0;
        Provider::TelemetryMode telemetryMode = Provider::NoTelemetry;
        //! The highest mode of the registered sources.
        Provider::TelemetryMode highestMode = Provider::NoTelemetry;
        int surveyInterval = -1;
    };

    explicit Encouragement(QObject *parent = nullptr);

    //! Starts the timer for the next invitation, or stops it when none is due.
    void schedule(const State &state);
    const LongTimer *timer() const { return &dueTimer; }

    int startsUntil = -1;
    int usageTimeUntil = -1;
    int delaySeconds = 300;
    int intervalDays = -1;
    //! When the last invitation was shown, here or in another application.
    QDateTime lastTime;

Q_SIGNALS:
    void due();

private:
    LongTimer dueTimer;
};

} // namespace Vantora

#endif
