// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "backgroundwriter_p.h"

#include <QtCore/QMutex>
#include <QtCore/QWaitCondition>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#endif

using namespace Vantora;

namespace {

struct StoragePool : QThreadPool
{
    StoragePool()
    {
        // One thread keeps the writes in the order they were made.
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
        setObjectName(QStringLiteral("Mirelo storage"));
    }
    // The jobs still running use the members below, which go before the base class does.
    ~StoragePool() { waitForDone(); }

    // Counted here rather than waited for with QThreadPool::waitForDone(), which ends the
    // pool's thread: the next write would pay for starting a new one on the caller's thread.
    QMutex mutex;
    QWaitCondition idle;
    int pending = 0;
};

Q_GLOBAL_STATIC(StoragePool, storagePool)

// A woken writer would otherwise take the caller's processor at once, and the caller waits
// while the writer prepares its sync. As a batch thread it gets the same share of time but
// runs when the caller blocks or another processor is free.
void yieldToCallerOnWakeUp()
{
#if defined(Q_OS_LINUX) && defined(SCHED_BATCH)
    static thread_local const bool done = [] {
        sched_param parameter{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameter);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

BackgroundWriter::BackgroundWriter() = default;

BackgroundWriter::~BackgroundWriter()
{
    waitForDone();
}

void BackgroundWriter::run(std::function<void()> job)
{
    StoragePool *pool = storagePool();
    // A provider that outlives the pool (one held in a static) writes on its own thread.
    if (!pool) {
        job();
        return;
    }
    {
        const QMutexLocker locker(&pool->mutex);
        ++pool->pending;
    }
    pool->start([pool, job = std::move(job)] {
        yieldToCallerOnWakeUp();
        job();
        const QMutexLocker locker(&pool->mutex);
        if (--pool->pending == 0)
            pool->idle.wakeAll();
    });
}

void BackgroundWriter::waitForDone()
{
    StoragePool *pool = storagePool();
    if (!pool)
        return;
    QMutexLocker locker(&pool->mutex);
    while (pool->pending > 0)
        pool->idle.wait(&pool->mutex);
}
