// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_ENCOURAGEMENT_P_H
#define MIRELOCORE_ENCOURAGEMENT_P_H

#include "common/autotestexport_p.h"
#include "common/longtimer_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QDateTime>
#include <QtCore/QObject>

class QSettings;

namespace Vantora {

class SettingsFile;

/*! When to invite the user to share more: after enough starts and usage time, a delay
 *  into the run, and again only after an interval, as long as there is more to share.
 *  Keeps its configuration, and the time of the last encouragement, which it loads and
 *  stores itself (key "LastEncouragement" of both stores, the later one counting).
 */
class MIRELOCORE_AUTOTEST_EXPORT Encouragement : public QObject
{
    Q_OBJECT
public:
    //! What the provider knows when the encouragement is planned.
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

    //! Starts the timer for the next encouragement, or stops it when none is due.
    void schedule(const State &state);
    const LongTimer *timer() const { return &dueTimer; }

    // Each setter answers whether the value changed.
    int startsUntil() const { return starts; }
    bool setStartsUntil(int count);
    int usageTimeUntil() const { return usageSeconds; }
    bool setUsageTimeUntil(int seconds);
    int delay() const { return delaySeconds; }
    //! Compares \a seconds as given and keeps a negative one as 0.
    bool setDelay(int seconds);
    int interval() const { return intervalDays; }
    bool setInterval(int days);

    //! When the last encouragement was shown, here or in another application.
    QDateTime lastTime() const { return last; }
    //! Reads the time of the last encouragement from \a product and \a global (their group
    //! "Mirelo"); a time later than \a now reads as now.
    void load(const QSettings &product, const QSettings &global, const QDateTime &now);
    //! Records an encouragement shown at \a time, in both stores.
    void shown(const QDateTime &time, SettingsFile &product, SettingsFile &global);

Q_SIGNALS:
    void due();

private:
    int starts = -1;
    int usageSeconds = -1;
    int delaySeconds = 300;
    int intervalDays = -1;
    QDateTime last;
    LongTimer dueTimer;
};

} // namespace Vantora

#endif
