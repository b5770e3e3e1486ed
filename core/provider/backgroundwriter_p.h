// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_BACKGROUNDWRITER_P_H
#define MIRELOCORE_BACKGROUNDWRITER_P_H

#include "common/autotestexport_p.h"

#include <functional>

namespace Vantora {

/*! One provider's access to the storage thread: runs its disk work (settings syncs,
 *  audit-log files) one job after another, in the order given, so that file locks and
 *  fsyncs stay off the caller's thread. Counts its own jobs and waits only for those.
 *
 *  The storage thread is one plain thread of the process, started with the first job
 *  and never ended (it sleeps when there is nothing to do), so that no provider pays for
 *  starting a thread and no order of exit can find it gone; it needs nothing of Qt's
 *  application object. Standard locks, so that the thread sanitizer sees every hand-over.
 */
class MIRELOCORE_AUTOTEST_EXPORT BackgroundWriter
{
public:
    BackgroundWriter();
    //! Waits for the jobs given so far.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    void run(std::function<void()> job);
    //! Blocks until every job given to this writer so far has finished.
    void waitForDone();

private:
    //! Jobs given and not yet finished, the running one included; guarded by the thread's lock.
    int unfinished = 0;
    friend class StorageThread;
};

} // namespace Vantora

#endif
