// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_BACKGROUNDWRITER_P_H
#define MIRELOCORE_BACKGROUNDWRITER_P_H

#include "common/autotestexport_p.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Vantora {

/*! One provider's storage thread: runs its disk work (settings syncs, audit-log files) one
 *  job after another, in the order given, so that file locks and fsyncs stay off the
 *  caller's thread. The thread is started with the first job and ends with this object,
 *  which first lets it finish the jobs given so far; it needs nothing of Qt's application
 *  object, so a writer may outlive it. Plain standard threads and locks, so that the
 *  thread sanitizer sees every hand-over.
 */
class MIRELOCORE_AUTOTEST_EXPORT BackgroundWriter
{
public:
    BackgroundWriter();
    //! Finishes the jobs given so far, then ends the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    void run(std::function<void()> job);
    //! Blocks until every job given to this writer so far has finished.
    void waitForDone();

private:
    void work();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    //! Jobs given and not yet finished, the running one included.
    int unfinished = 0;
    bool stopping = false;
    std::thread thread;
};

} // namespace Vantora

#endif
