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

/*! Median times in nanoseconds of one call of each of \a works, \a runs rounds of one call
 *  of each in turn, so that a subject and its floor see the same state of the machine.
 */
inline std::vector<double> interleavedMedians(int runs, const std::vector<std::function<void()>> &works)
{
    std::vector<std::vector<qint64>> samples(works.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < works.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            works[w]();
            samples[w].push_back(timer.nsecsElapsed());
        }
    }
    std::vector<double> medians;
    for (auto &each : samples)
        medians.push_back(median(std::move(each)));
    return medians;
}

//! Median time in nanoseconds of one call of \a work, each of \a runs samples timing a single call.
inline double medianNanoseconds(int runs, const std::function<void()> &work)
{
    return interleavedMedians(runs, {work}).front();
}

/*! Median times in nanoseconds of one call of each of \a works, for work too short to time
 *  one call at a time: each is called in batches lasting at least 2 ms, and the batches of
 *  all of them take turns.
 */
inline std::vector<double> interleavedMediansPerCall(const std::vector<std::function<void()>> &works)
{
    std::vector<int> calls;
    for (const auto &work : works) {
        int count = 1;
        for (;;) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < count; ++i)
                work();
            if (timer.nsecsElapsed() >= 2'000'000 || count >= (1 << 22))
                break;
            count *= 2;
        }
        calls.push_back(count);
    }
    const int batches = 15;
    std::vector<std::vector<double>> samples(works.size());
    for (int b = 0; b < batches; ++b) {
        for (size_t w = 0; w < works.size(); ++w) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < calls[w]; ++i)
                works[w]();
            samples[w].push_back(double(timer.nsecsElapsed()) / calls[w]);
        }
    }
    std::vector<double> medians;
    for (auto &each : samples)
        medians.push_back(median(std::move(each)));
    return medians;
}

//! Median time in nanoseconds of one call of \a work, from batches of calls lasting at least 2 ms each;
//! for work too short to time one call at a time.
inline double medianNanosecondsPerCall(const std::function<void()> &work)
{
    return interleavedMediansPerCall({work}).front();
}

} // namespace MireloBench
