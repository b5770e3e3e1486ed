// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "settingsstore_p.h"

#include "backgroundwriter_p.h"

#include "common/logging_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>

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

SettingsStore::SettingsStore(Opener opener, BackgroundWriter *writer, const QString &watchedKey, QObject *parent)
    : QObject(parent)
    , open(std::move(opener))
    , writer(writer)
    , watchedKey(watchedKey)
    , reader(open())
    , file(reader->fileName())
{
    reader->installEventFilter(this);
    if (!watchedKey.isEmpty()) {
        published = reader->value(watchedKey);
        publishedStamp = Settings::stamp(file);
    }
    // Opening a QSettings object syncs its file, and would write whatever the reader holds
    // by then: the writer's object is opened now, while there is nothing to write.
    writer->run([this] { writerSettings(); });
}

SettingsStore::~SettingsStore()
{
    syncScheduled = false;
    writer->run([this] {
        syncOnWriter();
        writerObject.reset();
    });
    writer->waitForDone();
    // Everything is on the disk: the reader's own sync at its end finds nothing to do.
    reader->removeEventFilter(this);
}

bool SettingsStore::isReadable() const
{
    return Settings::canRead(file) && reader->status() == QSettings::NoError;
}

bool SettingsStore::reopen()
{
    if (!Settings::canRead(file))
        return false;
    if (reader->status() == QSettings::NoError)
        return true;
    std::unique_ptr<QSettings> fresh = open();
    if (fresh->status() != QSettings::NoError)
        return false;
    reader->removeEventFilter(this);
    reader = std::move(fresh);
    reader->installEventFilter(this);
    if (!watchedKey.isEmpty()) {
        const std::lock_guard<std::mutex> lock(publishedMutex);
        published = reader->value(watchedKey);
        publishedStamp = Settings::stamp(file);
    }
    return true;
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    if (fullKey == watchedKey) {
        const std::lock_guard<std::mutex> lock(publishedMutex);
        published = value;
    }
    writer->run([this, fullKey, value] { writerSettings()->setValue(fullKey, value); });
    changed();
}

void SettingsStore::modify(const QString &key, std::function<QVariant(const QVariant &)> change)
{
    const QString fullKey = Settings::group + QLatin1Char('/') + key;
    writer->run([this, fullKey, change = std::move(change)] {
        QSettings *settings = writerSettings();
        settings->setValue(fullKey, change(settings->value(fullKey)));
    });
    changed();
}

void SettingsStore::changed()
{
    if (syncScheduled)
        return;
    syncScheduled = true;
    // Posted, so that it runs after everything already queued for this pass of the loop.
    QMetaObject::invokeMethod(this, &SettingsStore::syncInBackground, Qt::QueuedConnection);
}

void SettingsStore::syncAndWait()
{
    syncScheduled = false;
    writer->run([this] { syncOnWriter(); });
    writer->waitForDone();
}

QVariant SettingsStore::watchedValue() const
{
    const std::lock_guard<std::mutex> lock(publishedMutex);
    return published;
}

bool SettingsStore::changedOnDisk() const
{
    const Settings::FileStamp now = Settings::stamp(file);
    const std::lock_guard<std::mutex> lock(publishedMutex);
    return !(now == publishedStamp);
}

bool SettingsStore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == reader.get() && event->type() == QEvent::UpdateRequest)
        return true;
    return QObject::eventFilter(watched, event);
}

QSettings *SettingsStore::writerSettings()
{
    if (!writerObject)
        writerObject = open();
    return writerObject.get();
}

bool SettingsStore::syncOnWriter()
{
    const bool ok = syncAndCheck(writerSettings());
    if (!watchedKey.isEmpty()) {
        const QVariant value = writerObject->value(watchedKey);
        const Settings::FileStamp stamp = Settings::stamp(file);
        const std::lock_guard<std::mutex> lock(publishedMutex);
        published = value;
        publishedStamp = stamp;
    }
    // The status of a QSettings object keeps its first error: after one, the next sync
    // needs a fresh object to tell whether it succeeds.
    if (writerObject->status() != QSettings::NoError)
        writerObject.reset();
    lastSyncOk = ok;
    return ok;
}

void SettingsStore::syncInBackground()
{
    if (!syncScheduled)
        return;
    syncScheduled = false;
    // Telling nobody would still wake this thread once per sync.
    const bool notify = isSignalConnected(QMetaMethod::fromSignal(&SettingsStore::synced));
    writer->run([this, notify] {
        const bool ok = syncOnWriter();
        // A notice still queued when the store is deleted is dropped with it.
        if (notify)
            QMetaObject::invokeMethod(
                this, [this, ok] { Q_EMIT synced(ok); }, Qt::QueuedConnection);
    });
}
