// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "settingsstore_p.h"

#include "backgroundwriter_p.h"

#include "common/logging_p.h"
#include "common/settings_p.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaMethod>

using namespace Vantora;

SettingsStore::SettingsStore(Opener opener, BackgroundWriter *writer, QObject *parent)
    : QObject(parent)
    , open(std::move(opener))
    , writer(writer)
    , store(open())
{
    // QSettings syncs itself on the next event-loop pass after a write, on the thread it
    // lives in; here the syncs are made on the writer's thread instead.
    store->installEventFilter(this);
    readable = store->status() == QSettings::NoError;
}

namespace {

// A file that cannot be parsed (FormatError) is read as far as it goes and written anew;
// only an AccessError means the changes did not reach the disk.
bool syncAndCheck(QSettings *settings)
{
    settings->sync();
    const bool ok = settings->status() != QSettings::AccessError;
    if (!ok)
        qCWarning(Log) << "Could not write the settings file" << settings->fileName()
                       << "- the changes are kept and written again at the next sync";
    return ok;
}

} // namespace

SettingsStore::~SettingsStore()
{
    // A background sync of this store in flight still refers to it.
    writer->waitForDone();
    // The last sync is made on the writer's thread too, which takes the objects along; the
    // writer is waited for before the provider is gone.
    QSettings *settings = store.release();
    settings->removeEventFilter(this);
    settings->moveToThread(nullptr);
    QSettings *own = writerSettings.release();
    writer->run([settings, own] {
        // Without an object of the writer's, the store's own one is synced: a fresh one
        // would take its names from the application object, which may already be gone.
        syncAndCheck(own ? own : settings);
        delete own;
        delete settings;
    });
}

bool SettingsStore::reopen()
{
    if (readable)
        return true;
    std::unique_ptr<QSettings> fresh = open();
    if (fresh->status() != QSettings::NoError)
        return false;
    store->removeEventFilter(this);
    store = std::move(fresh);
    store->installEventFilter(this);
    readable = true;
    return true;
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    store->beginGroup(Settings::group);
    store->setValue(key, value);
    store->endGroup();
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

bool SettingsStore::syncNow()
{
    syncScheduled = false;
    writer->waitForDone();
    // An object of this thread, and a fresh one: the status of one keeps its first error.
    lastSyncOk = syncAndCheck(open().get());
    return lastSyncOk;
}

bool SettingsStore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == store.get() && event->type() == QEvent::UpdateRequest)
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
    writer->run([this, notify] {
        // Only this thread's own object may be used here; it shares the changes made
        // through settings(), which stays open until this job is done (the destructor
        // waits for it, and a notice still queued then is dropped with this object).
        if (!writerSettings)
            writerSettings = open();
        const bool ok = syncAndCheck(writerSettings.get());
        // The status of a QSettings object keeps its first error: after one, the next sync
        // needs a fresh object to tell whether it succeeds.
        if (writerSettings->status() != QSettings::NoError)
            writerSettings.reset();
        lastSyncOk = ok;
        if (notify)
            QMetaObject::invokeMethod(
                this, [this, ok] { Q_EMIT synced(ok); }, Qt::QueuedConnection);
    });
}
