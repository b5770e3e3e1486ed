// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#pragma once

// Timing helpers shared by the benchmarks: every figure is a median, so a single
// preempted sample does not move it.

#include <QtCore/QElapsedTimer>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

namespace MireloBench {

//! The median of \a samples.
template<typename T>
double median(std::vector<T> samples)
{
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return double(samples[samples.size() / 2]);
}

//! Median time in nanoseconds of one call of \a work, each of \a runs samples timing a single call.
inline double medianNanoseconds(int runs, const std::function<void()> &work)
{
    std::vector<qint64> samples;
    samples.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed());
    }
    return median(std::move(samples));
}

//! Median time in nanoseconds of one call of \a work, from batches of calls lasting at least 2 ms each;
//! for work too short to time one call at a time.
inline double medianNanosecondsPerCall(const std::function<void()> &work)
{
    int calls = 1;
    for (;;) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i)
            work();
        if (timer.nsecsElapsed() >= 2'000'000 || calls >= (1 << 22))
            break;
        calls *= 2;
    }
    const int batches = 15;
    std::vector<double> samples;
    for (int b = 0; b < batches; ++b) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i)
            work();
        samples.push_back(double(timer.nsecsElapsed()) / calls);
    }
    return median(std::move(samples));
}

} // namespace MireloBench
