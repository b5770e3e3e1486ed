// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "encouragement_p.h"

#include "settingsfile_p.h"

#include "common/clock_p.h"
#include "common/settings_p.h"

using namespace Vantora;

namespace {

template<typename T>
bool assign(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

Encouragement::Encouragement(QObject *parent)
    : QObject(parent)
{
    connect(&dueTimer, &LongTimer::timeout, this, &Encouragement::due);
}

bool Encouragement::setStartsUntil(int count)
{
    return assign(starts, count);
}

bool Encouragement::setUsageTimeUntil(int seconds)
{
    return assign(usageSeconds, seconds);
}

bool Encouragement::setDelay(int seconds)
{
    if (delaySeconds == seconds)
        return false;
    delaySeconds = qMax(0, seconds);
    return true;
}

bool Encouragement::setInterval(int days)
{
    return assign(intervalDays, days);
}

void Encouragement::load(const QSettings &product, const QSettings &global, const QDateTime &now)
{
    // QSettings is read with the group as part of the key, while shown() hands the bare key to the
    // SettingsStore objects.
    const QString key = Settings::group + QLatin1Char('/') + Settings::Key::lastEncouragement;
    last = Settings::laterOf(Settings::clampedToNow(Settings::readDateTime(product, key), now),
                             Settings::readDateTime(global, key));
}

void Encouragement::shown(const QDateTime &time, SettingsFile &product, SettingsFile &global)
{
    last = time;
    product.setLaterTime(Settings::Key::lastEncouragement, time);
    global.setLaterTime(Settings::Key::lastEncouragement, time);
}

void Encouragement::schedule(const State &state)
{
    // Stopped first, so that each early return below leaves no invitation pending.
    dueTimer.stop();
    if (!state.enabled)
        return;
    if (last.isValid() && intervalDays <= 0)
        return;
    if (starts < 0 && usageSeconds < 0)
        return;
    // Missing starts end the planning, whereas missing usage time is only waited for further down.
    if (state.startCount < starts)
        return;
    if (state.telemetryMode >= state.highestMode && state.surveyInterval == 0)
        return;
    // After a first invitation, only a user who shares nothing, neither telemetry nor surveys, is
    // asked again.
    if (last.isValid() && (state.telemetryMode > Provider::NoTelemetry || state.surveyInterval >= 0))
        return;

    // The longest wait wins. With a delay of 300 s and 3600 s of usage wanted, 600 s of them done,
    // it is 3000 s. Conditions already met give negative waits, which qMax drops because the delay
    // is at least 0.
    qint64 delay = delaySeconds;
    if (usageSeconds > 0)
        delay = qMax<qint64>(delay, usageSeconds - state.applicationTime);
    if (last.isValid())
        delay = qMax(delay, Clock::current()->now().secsTo(last.addDays(intervalDays)));
    // Milliseconds, computed as qint64: 30 days are 2592000000 ms, more than an int holds.
    dueTimer.start(delay * 1000);
}
