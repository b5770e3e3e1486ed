// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_STORAGEQUEUE_P_H
#define MIRELOCORE_STORAGEQUEUE_P_H

#include "common/autotestexport_p.h"

#include <functional>
#include <utility>
#include <vector>

namespace Vantora {

class ThreadEnd;

/*! One provider's handle on the storage thread's queue of jobs: the disk work it gives
 *  (settings syncs, audit-log files) runs there one job after another, in the order given,
 *  so that file locks and fsyncs stay off the provider's thread. Counts its own jobs and
 *  waits only for those.
 *
 *  The storage thread is one plain thread for every provider of the process, started with
 *  the first job; it needs nothing of Qt's application object. It is joined when the last
 *  thread that made a queue ends: at the latest when the process ends, by returning from
 *  main() or by exit(), and then before any static object of the library or of Qt is
 *  destroyed, since a thread's thread_local objects go first. Each queue of the ending
 *  thread first runs the work its owners gave atThreadEnd(), and the ending thread waits
 *  for the jobs that work gave. A queue whose thread has ended runs its jobs at once, on
 *  the caller's thread. Standard locks, so that the thread sanitizer sees every hand-over.
 */
class MIRELOCORE_AUTOTEST_EXPORT StorageQueue
{
public:
    StorageQueue();
    //! Waits for the jobs given so far.
    ~StorageQueue();
    StorageQueue(const StorageQueue &) = delete;
    StorageQueue &operator=(const StorageQueue &) = delete;

    void run(std::function<void()> job);
    //! Blocks until every job given to this queue so far has finished.
    void waitForDone();

    /*! Calls \a work when the thread that made this queue ends, or ends the process, while
     *  \a owner is registered: the last moment to give jobs that will still run.
     */
    void atThreadEnd(const void *owner, std::function<void()> work);
    void forgetAtThreadEnd(const void *owner);

private:
    // Guarded by the storage thread's lock.
    //! Jobs given and not yet finished, the running one included.
    int unfinished = 0;
    //! The ending of the thread that made the queue; null once it has ended.
    ThreadEnd *home = nullptr;
    std::vector<std::pair<const void *, std::function<void()>>> endWork;

    friend class StorageThread;
    friend class ThreadEnd;
};

} // namespace Vantora

#endif
