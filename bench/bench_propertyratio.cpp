// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The cost of one change of a watched property (notification, sample, value mapping and
// ratio accounting) against the same notification connected to an empty slot.

#include "benchtiming.h"

#include "common/clock_p.h"

#include <MireloCore/propertyratiosource.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaProperty>

#include <cstdio>

using namespace Vantora;

namespace {

// Each new value set on this object emits its notify signal, which reaches either an empty slot or
// a PropertyRatioSource, and the time per change is compared between the two. Both paths start
// from the same setter, so the difference in time is what the watching side adds. The comparison
// runs twice, under the system clock and then under a clock that jumps ahead at each reading.
class Emitter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)

public:
    int mode() const { return m_mode; }
    void setMode(int mode)
    {
        // An unchanged value emits nothing, so a timing loop must set a different value each time
        // or it would measure only this test.
        if (m_mode == mode)
            return;
        m_mode = mode;
        Q_EMIT modeChanged(mode);
    }

Q_SIGNALS:
    void modeChanged(int mode);

private:
    int m_mode = 0;
};

class Sink : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void changed() {}
};

//! A clock on which every interval between two readings is 1.5 s, so each change is credited.
class SteppingClock : public Clock
{
public:
    // Advances before returning, so readings run 1500, 3000, 4500; the override is const, hence
    // the mutable counter.
    qint64 monotonicMSecs() const override { return now += 1500; }

private:
    mutable qint64 now = 0;
};

QMetaMethod notifySignal(const Emitter &emitter)
{
    const QMetaObject *meta = emitter.metaObject();
    return meta->property(meta->indexOfProperty("mode")).notifySignal();
}

//! Makes \a emitter change its property \a changes times.
std::function<void()> changing(Emitter &emitter, int changes)
{
    return [&emitter, changes] {
        for (int i = 0; i < changes; ++i)
            emitter.setMode((emitter.mode() + 1) % 5);
    };
}

void report(const char *clockName)
{
    const int changes = 20000;
    // The floor: an empty slot connected to the property's notify signal.
    Emitter plain;
    Sink sink;
    const QMetaMethod slot = sink.metaObject()->method(sink.metaObject()->indexOfSlot("changed()"));
    QObject::connect(&plain, notifySignal(plain), &sink, slot);
    Emitter watched;
    PropertyRatioSource source(&watched, "mode", QStringLiteral("mode"));
    source.setDescription(QStringLiteral("Benchmark"));
    source.addValueMapping(0, QStringLiteral("list"));
    source.addValueMapping(1, QStringLiteral("grid"));
    source.addValueMapping(2, QStringLiteral("icons"));
    source.addValueMapping(3, QStringLiteral("details"));
    QCoreApplication::processEvents();
    MireloBench::interleavedMedians(5, {changing(plain, changes), changing(watched, changes)});
    const std::vector<double> medians =
        MireloBench::interleavedMedians(41, {changing(plain, changes), changing(watched, changes)});
    const double emptyNs = medians[0] / changes;
    const double watchedNs = medians[1] / changes;
    std::printf("one property change, %s: watched %.1f ns, empty slot %.1f ns, ratio %.2f (goal <= 3, was 6.7)\n",
                clockName, watchedNs, emptyNs, watchedNs / emptyNs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    report("system clock (changes within a second)");
    SteppingClock stepping;
    Clock::setCurrent(&stepping);
    report("every change credited");
    // The current clock points at a local object, so it is unset before that object is destroyed.
    Clock::setCurrent(nullptr);
    return 0;
}

#include "bench_propertyratio.moc"
