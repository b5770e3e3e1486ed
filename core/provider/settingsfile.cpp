// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "settingsfile_p.h"

#include "sharedfile_p.h"
#include "storagequeue_p.h"

#include "common/logging_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>

#include <atomic>
#include <iterator>
#include <mutex>
#include <utility>

using namespace Vantora;

namespace {

// A file that cannot be parsed (FormatError) is read as far as it goes and written anew;
// only an AccessError means the changes did not reach the disk.
bool syncAndCheck(QSettings *settings)
{
    settings->sync();
    // The object's own request to sync, posted to a thread without an event loop, would
    // wait there until the object is gone.
    QCoreApplication::removePostedEvents(settings, QEvent::UpdateRequest);
    const bool ok = settings->status() != QSettings::AccessError;
    if (!ok)
        qCWarning(Log) << "Could not write the settings file" << settings->fileName()
                       << "- the changes are kept and written again at the next sync";
    return ok;
}

} // namespace

void SettingsFile::Writes::append(Writes &&later)
{
    if (steps.empty())
        steps = std::move(later.steps);
    else
        std::move(later.steps.begin(), later.steps.end(), std::back_inserter(steps));
    changes = changes || later.changes;
    readsStored = readsStored || later.readsStored;
    watchedWritesBefore = later.watchedWritesBefore;
    later = Writes();
}

//! The store's file as the storage thread writes it, and what its syncs publish.
class SettingsFile::FileWriter
{
public:
    FileWriter(Opener open, const QString &file, const QString &watchedKey)
        : open(std::move(open))
        , file(file)
        , path(SharedFile::path(file))
        , watchedKey(watchedKey)
    {}

    //! Queues \a writes for the next job; answers whether a job must be given for them.
    bool queue(Writes &&writes, bool notify)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        writes.watchedWritesBefore = watchedWritesGiven;
        queued.append(std::move(writes));
        notifyQueued = notifyQueued || notify;
        return !std::exchange(jobQueued, true);
    }

    //! The job: makes and syncs what was queued; on the storage thread.
    void runQueued()
    {
        Writes writes;
        bool notify = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            writes = std::exchange(queued, Writes());
            notify = std::exchange(notifyQueued, false);
            jobQueued = false;
        }
        const bool ok = sync(writes);
        if (!notify)
            return;
        // Posted while the store cannot go; a notice still queued when it goes is dropped.
        const std::lock_guard<std::mutex> lock(mutex);
        if (SettingsFile *store = owner)
            QMetaObject::invokeMethod(
                store, [store, ok] { Q_EMIT store->synced(ok); }, Qt::QueuedConnection);
    }

    //! Destroys the writer's object on the thread that used it; after the last job.
    void close() { writerObject.reset(); }

    /*! Publishes what \a reader has just read, with the file's stamp now; on the provider's
     *  thread. A write of another process in between would be seen with its next one.
     */
    void publishRead(const QSettings &reader)
    {
        if (watchedKey.isEmpty())
            return;
        const QVariant value = reader.value(watchedKey);
        const SharedFile::Stamp stamp = SharedFile::stamp(path);
        const std::lock_guard<std::mutex> lock(mutex);
        published = value;
        publishedStamp = stamp;
    }

    //! Publishes a value of the watched key written on the provider's thread.
    void publishOwn(const QVariant &value)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        published = value;
        ++watchedWritesGiven;
    }

    const Opener open;
    const QString file;
    const SharedFile::Path path;
    const QString watchedKey;
    std::atomic<bool> lastSyncOk{true};

    std::mutex mutex;
    QVariant published;
    SharedFile::Stamp publishedStamp;
    //! Told of the syncs; null once the store is gone.
    SettingsFile *owner = nullptr;

private:
    QSettings *writer()
    {
        if (!writerObject)
            writerObject = open();
        return writerObject.get();
    }

    //! Makes \a writes and syncs, under the write lock.
    bool sync(const Writes &writes)
    {
        const SharedFile::WriteLock writeLock(path, writes.changes);
        SharedFile::Stamp before = SharedFile::stamp(path);
        // A writer's object opened now has just read what the file holds.
        const bool opened = !writerObject;
        QSettings *target = writer();
        if (writes.readsStored && !opened && before != seen) {
            // Qt reads what another process wrote since; a write of its own here, of what
            // the sources wrote through the reader, replaces the file too.
            syncAndCheck(target);
            if (writeLock.isHeld())
                before = SharedFile::keepTimeAhead(path, before);
        }
        for (const auto &step : writes.steps)
            step(target);
        const bool ok = syncAndCheck(target);
        // Without the lock another process may be writing: its version's time is its own.
        seen = writeLock.isHeld() ? SharedFile::keepTimeAhead(path, before) : SharedFile::stamp(path);
        const QVariant value = watchedKey.isEmpty() ? QVariant() : target->value(watchedKey);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // A value the provider's thread wrote since the hand-over is newer than the file's.
            if (watchedWritesGiven == writes.watchedWritesBefore)
                published = value;
            publishedStamp = seen;
        }
        // The status of a QSettings object keeps its first error: after one, the next sync
        // needs a fresh object to tell whether it succeeds.
        if (target->status() != QSettings::NoError)
            writerObject.reset();
        lastSyncOk = ok;
        return ok;
    }

    // Used on the storage thread only.
    std::unique_ptr<QSettings> writerObject;
    //! The file as this process last read or wrote it; none known at first.
    SharedFile::Stamp seen{-2, 0, 0};

    // Guarded by the mutex.
    Writes queued;
    bool jobQueued = false;
    bool notifyQueued = false;
    quint64 watchedWritesGiven = 0;
};

SettingsFile::SettingsFile(Opener opener, StorageQueue *queue, const QString &watchedKey, QObject *parent)
    : QObject(parent)
    , queue(queue)
    , readerObject(opener())
    , fileWriter(std::make_shared<FileWriter>(std::move(opener), readerObject->fileName(), watchedKey))
{
    fileWriter->owner = this;
    readerObject->installEventFilter(this);
    fileWriter->publishRead(*readerObject);
    queue->atThreadEnd(this, [this] { finishAtThreadEnd(); });
}

SettingsFile::~SettingsFile()
{
    queue->forgetAtThreadEnd(this);
    {
        const std::lock_guard<std::mutex> lock(fileWriter->mutex);
        fileWriter->owner = nullptr;
    }
    readerObject->removeEventFilter(this);
    // A job already queued runs before this one and takes what is left along.
    const bool lastWrites = pendingWrites.changes && fileWriter->queue(std::exchange(pendingWrites, Writes()), false);
    queue->run([fileWriter = fileWriter, lastWrites] {
        if (lastWrites)
            fileWriter->runQueued();
        fileWriter->close();
    });
    // Also so that the last sync is over before the process may end.
    queue->waitForDone();
}

QString SettingsFile::fileName() const
{
    return fileWriter->file;
}

bool SettingsFile::isReadable() const
{
    return SharedFile::canRead(fileWriter->path) && readerObject->status() == QSettings::NoError;
}

bool SettingsFile::reopen()
{
    if (!SharedFile::canRead(fileWriter->path))
        return false;
    if (readerObject->status() == QSettings::NoError)
        return true;
    std::unique_ptr<QSettings> fresh = fileWriter->open();
    if (fresh->status() != QSettings::NoError)
        return false;
    readerObject->removeEventFilter(this);
    readerObject = std::move(fresh);
    readerObject->installEventFilter(this);
    fileWriter->publishRead(*readerObject);
    return true;
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    if (fullKey == fileWriter->watchedKey)
        fileWriter->publishOwn(value);
    pendingWrites.steps.push_back([fullKey, value](QSettings *settings) { settings->setValue(fullKey, value); });
    pendingWrites.changes = true;
    scheduleSync();
}

void SettingsFile::modify(const QString &key, std::function<QVariant(const QVariant &)> change)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    pendingWrites.steps.push_back([fullKey, change = std::move(change)](QSettings *settings) {
        settings->setValue(fullKey, change(settings->value(fullKey)));
    });
    pendingWrites.changes = true;
    pendingWrites.readsStored = true;
    scheduleSync();
}

void SettingsFile::setLaterTime(const QString &key, const QDateTime &time)
{
    // A time ahead of the clock, once stored, would otherwise never be replaced.
    modify(key, [time](const QVariant &stored) {
        return QVariant(Settings::laterOf(time, Settings::clampedToNow(stored.toDateTime(), time)));
    });
}

void SettingsFile::changed()
{
    pendingWrites.changes = true;
    scheduleSync();
}

void SettingsFile::syncAfterWhatIsQueued()
{
    syncScheduled = false;
    scheduleSync();
}

void SettingsFile::scheduleSync()
{
    if (syncScheduled)
        return;
    syncScheduled = true;
    // Posted, so that it runs after everything already queued for this pass of the loop;
    // a sync scheduled again later makes this one give way.
    QMetaObject::invokeMethod(
        this,
        [this, generation = ++syncGeneration] {
            if (generation == syncGeneration && syncScheduled)
                handOver(isSignalConnected(QMetaMethod::fromSignal(&SettingsFile::synced)));
        },
        Qt::QueuedConnection);
}

void SettingsFile::handOver(bool notify)
{
    syncScheduled = false;
    // Telling nobody would still wake this thread once per sync.
    if (fileWriter->queue(std::exchange(pendingWrites, Writes()), notify))
        queue->run([fileWriter = fileWriter] { fileWriter->runQueued(); });
}

void SettingsFile::finishAtThreadEnd()
{
    if (pendingWrites.changes)
        handOver(false);
}

void SettingsFile::syncAndWait()
{
    handOver(false);
    queue->waitForDone();
}

bool SettingsFile::lastSyncSucceeded() const
{
    return fileWriter->lastSyncOk;
}

QVariant SettingsFile::watchedValue() const
{
    const std::lock_guard<std::mutex> lock(fileWriter->mutex);
    return fileWriter->published;
}

bool SettingsFile::changedOnDisk() const
{
    const SharedFile::Stamp now = SharedFile::stamp(fileWriter->path);
    const std::lock_guard<std::mutex> lock(fileWriter->mutex);
    return now != fileWriter->publishedStamp;
}

bool SettingsFile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == readerObject.get() && event->type() == QEvent::UpdateRequest)
        return true;
    return QObject::eventFilter(watched, event);
}
