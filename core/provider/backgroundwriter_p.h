// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_BACKGROUNDWRITER_P_H
#define MIRELOCORE_BACKGROUNDWRITER_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QThreadPool>

#include <functional>

namespace Vantora {

/*! Runs the providers' disk writes (settings syncs, audit-log files) one after another on
 *  one storage thread of the library, so that their file locks and fsyncs stay off the
 *  caller's thread. The thread is shared by every provider and kept between writes.
 */
class MIRELOCORE_AUTOTEST_EXPORT BackgroundWriter
{
public:
    BackgroundWriter();
    //! Waits for the writes started so far.
    ~BackgroundWriter();

    void run(std::function<void()> job);
    //! Blocks until every job started so far has finished.
    void waitForDone();
};

} // namespace Vantora

#endif
