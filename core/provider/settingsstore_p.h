// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SETTINGSSTORE_P_H
#define MIRELOCORE_SETTINGSSTORE_P_H

#include "common/autotestexport_p.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>

#include <atomic>
#include <functional>
#include <memory>

namespace Vantora {

class BackgroundWriter;

/*! One settings store held open for the provider's lifetime. Reads and writes go to the
 *  QSettings object of settings(), in memory; the writes of one event-loop pass are synced
 *  to disk together, on the background writer, by a QSettings object of that thread for
 *  the same file, kept from one sync to the next (Qt shares one in-memory copy of a file
 *  among them, and keeps the cross-process locking). A sync that fails warns and keeps
 *  the changes for the next one.
 */
class MIRELOCORE_AUTOTEST_EXPORT SettingsStore : public QObject
{
    Q_OBJECT
public:
    using Opener = std::function<std::unique_ptr<QSettings>()>;

    //! \a open makes a QSettings object for the store; \a writer (not owned) syncs it.
    SettingsStore(Opener open, BackgroundWriter *writer, QObject *parent = nullptr);
    //! Syncs what is left on the writer, which the caller waits for before it is gone.
    ~SettingsStore() override;

    QSettings *settings() const { return store.get(); }
    //! Whether the store could be read when it was opened.
    bool isReadable() const { return readable; }
    //! Opens an unreadable store again; answers whether it can be read now.
    bool reopen();
    //! Reads what other processes wrote since the last sync (and writes what is pending).
    void refresh() { store->sync(); }

    //! Writes \a value under \a key of group "Mirelo" and schedules a sync.
    void setValue(const QString &key, const QVariant &value);
    //! Schedules a sync after writes made through settings() directly.
    void changed();
    //! Syncs now, on this thread, after the background syncs already started; answers
    //! whether the store is written.
    bool syncNow();
    //! Whether the last sync wrote everything.
    bool lastSyncSucceeded() const { return lastSyncOk; }

Q_SIGNALS:
    //! A background sync has finished; \a ok tells whether it wrote everything. Only the
    //! receivers connected when the sync started are told.
    void synced(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncInBackground();

    const Opener open;
    BackgroundWriter *const writer;
    std::unique_ptr<QSettings> store;
    //! The store's object of the writer's thread, kept between syncs while it has no error.
    std::unique_ptr<QSettings> writerSettings;
    bool readable = true;
    bool syncScheduled = false;
    std::atomic<bool> lastSyncOk{true};
};

} // namespace Vantora

#endif
