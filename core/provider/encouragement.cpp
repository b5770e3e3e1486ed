// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "encouragement_p.h"

#include "common/clock_p.h"

using namespace Vantora;

Encouragement::Encouragement(QObject *parent)
    : QObject(parent)
{
    connect(&dueTimer, &LongTimer::timeout, this, &Encouragement::due);
}

void Encouragement::schedule(const State &state)
{
    dueTimer.stop();
    if (!state.enabled)
        return;
    if (lastTime.isValid() && intervalDays <= 0)
        return;
    if (startsUntil < 0 && usageTimeUntil < 0)
        return;
    if (state.startCount < startsUntil)
        return;
    if (state.telemetryMode >= state.highestMode && state.surveyInterval == 0)
        return;
    if (lastTime.isValid() && (state.telemetryMode > Provider::NoTelemetry || state.surveyInterval >= 0))
        return;

    qint64 delay = delaySeconds;
    if (usageTimeUntil > 0)
        delay = qMax<qint64>(delay, usageTimeUntil - state.applicationTime);
    if (lastTime.isValid())
        delay = qMax(delay, Clock::current()->now().secsTo(lastTime.addDays(intervalDays)));
    dueTimer.start(delay * 1000);
}
