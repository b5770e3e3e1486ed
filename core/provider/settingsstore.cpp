// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "settingsstore_p.h"

#include "backgroundwriter_p.h"

#include "common/logging_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>

#include <atomic>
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

//! The store's state that the writer's jobs use.
struct SettingsStore::Shared
{
    Shared(Opener open, const QString &file, const QString &watchedKey)
        : open(std::move(open))
        , file(file)
        , path(Settings::filePath(file))
        , watchedKey(watchedKey)
    {}

    //! The writer's own object; used on the writer's thread only.
    QSettings *settings()
    {
        if (!object)
            object = open();
        return object.get();
    }

    //! Makes \a writes through the writer's object; on the writer's thread.
    void write(const Writes &writes)
    {
        if (writes.empty())
            return;
        QSettings *target = settings();
        for (const auto &write : writes)
            write(target);
    }

    //! Syncs the writer's object and publishes the watched value; on the writer's thread.
    bool sync()
    {
        syncing = true;
        const bool ok = syncAndCheck(settings());
        {
            const QVariant value = watchedKey.isEmpty() ? QVariant() : object->value(watchedKey);
            const Settings::FileStamp now = Settings::stamp(path);
            const std::lock_guard<std::mutex> lock(mutex);
            published = value;
            stamp = now;
        }
        syncing = false;
        // The status of a QSettings object keeps its first error: after one, the next sync
        // needs a fresh object to tell whether it succeeds.
        if (object->status() != QSettings::NoError)
            object.reset();
        lastSyncOk = ok;
        return ok;
    }

    const Opener open;
    const QString file;
    const Settings::FilePath path;
    const QString watchedKey;
    std::unique_ptr<QSettings> object;
    std::atomic<bool> lastSyncOk{true};
    std::atomic<bool> syncing{false};

    std::mutex mutex;
    QVariant published;
    Settings::FileStamp stamp;
    //! Told of the syncs; null once the store is gone.
    SettingsStore *owner = nullptr;
};

SettingsStore::SettingsStore(Opener opener, BackgroundWriter *writer, const QString &watchedKey, QObject *parent)
    : QObject(parent)
    , writer(writer)
    , reader(opener())
    , shared(std::make_shared<Shared>(std::move(opener), reader->fileName(), watchedKey))
{
    shared->owner = this;
    reader->installEventFilter(this);
    if (!watchedKey.isEmpty()) {
        shared->published = reader->value(watchedKey);
        shared->stamp = Settings::stamp(shared->path);
    }
}

SettingsStore::~SettingsStore()
{
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->owner = nullptr;
    }
    reader->removeEventFilter(this);
    if (!writerUsed) {
        // Gone before any pass of the event loop, perhaps at exit, when a QSettings object
        // made now might find Qt's own state torn down: the reader, opened while the
        // application was alive, makes the last writes.
        if (!pendingWrites.empty()) {
            for (const auto &write : std::as_const(pendingWrites))
                write(reader.get());
            syncAndCheck(reader.get());
        }
        return;
    }
    writer->run([shared = shared, writes = std::exchange(pendingWrites, {})] {
        shared->write(writes);
        shared->sync();
        shared->object.reset();
    });
    // Also so that the last sync is over before the process may end.
    writer->waitForDone();
}

QString SettingsStore::fileName() const
{
    return shared->file;
}

bool SettingsStore::isReadable() const
{
    return Settings::canRead(shared->path) && reader->status() == QSettings::NoError;
}

bool SettingsStore::reopen()
{
    if (!Settings::canRead(shared->path))
        return false;
    if (reader->status() == QSettings::NoError)
        return true;
    std::unique_ptr<QSettings> fresh = shared->open();
    if (fresh->status() != QSettings::NoError)
        return false;
    reader->removeEventFilter(this);
    reader = std::move(fresh);
    reader->installEventFilter(this);
    if (!shared->watchedKey.isEmpty()) {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->published = reader->value(shared->watchedKey);
        shared->stamp = Settings::stamp(shared->path);
    }
    return true;
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    if (fullKey == shared->watchedKey) {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->published = value;
    }
    pendingWrites.push_back([fullKey, value](QSettings *settings) { settings->setValue(fullKey, value); });
    scheduleSync();
}

void SettingsStore::modify(const QString &key, std::function<QVariant(const QVariant &)> change)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    pendingWrites.push_back([fullKey, change = std::move(change)](QSettings *settings) {
        settings->setValue(fullKey, change(settings->value(fullKey)));
    });
    scheduleSync();
}

void SettingsStore::changed()
{
    scheduleSync();
}

void SettingsStore::syncAfterWhatIsQueued()
{
    syncScheduled = false;
    scheduleSync();
}

void SettingsStore::scheduleSync()
{
    if (syncScheduled)
        return;
    syncScheduled = true;
    // Posted, so that it runs after everything already queued for this pass of the loop;
    // a sync scheduled again later makes this one give way.
    QMetaObject::invokeMethod(
        this,
        [this, generation = ++syncGeneration] {
            if (generation == syncGeneration)
                syncInBackground();
        },
        Qt::QueuedConnection);
}

void SettingsStore::handOverWrites()
{
    if (pendingWrites.empty())
        return;
    writerUsed = true;
    writer->run([shared = shared, writes = std::exchange(pendingWrites, {})] { shared->write(writes); });
}

void SettingsStore::syncAndWait()
{
    syncScheduled = false;
    writerUsed = true;
    writer->run([shared = shared, writes = std::exchange(pendingWrites, {})] {
        shared->write(writes);
        shared->sync();
    });
    writer->waitForDone();
}

bool SettingsStore::lastSyncSucceeded() const
{
    return shared->lastSyncOk;
}

QVariant SettingsStore::watchedValue() const
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->published;
}

bool SettingsStore::changedOnDisk() const
{
    // While the writer syncs, the file it replaces is this process's own change; another
    // process's is seen by the next check after the sync.
    if (shared->syncing)
        return false;
    const Settings::FileStamp now = Settings::stamp(shared->path);
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return !shared->syncing && !(now == shared->stamp);
}

bool SettingsStore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == reader.get() && event->type() == QEvent::UpdateRequest)
        return true;
    return QObject::eventFilter(watched, event);
}

void SettingsStore::syncInBackground()
{
    if (!syncScheduled)
        return;
    syncScheduled = false;
    // Telling nobody would still wake this thread once per sync.
    const bool notify = isSignalConnected(QMetaMethod::fromSignal(&SettingsStore::synced));
    writerUsed = true;
    writer->run([shared = shared, writes = std::exchange(pendingWrites, {}), notify] {
        shared->write(writes);
        const bool ok = shared->sync();
        if (!notify)
            return;
        // Posted while the store cannot go; a notice still queued when it goes is dropped.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (SettingsStore *store = shared->owner)
            QMetaObject::invokeMethod(
                store, [store, ok] { Q_EMIT store->synced(ok); }, Qt::QueuedConnection);
    });
}
