// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SETTINGSSTORE_P_H
#define MIRELOCORE_SETTINGSSTORE_P_H

#include "common/autotestexport_p.h"
#include "common/settings_p.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Vantora {

class BackgroundWriter;

/*! One settings store held open for the provider's lifetime, with two QSettings objects
 *  for its file: the reader of the provider's thread and the writer's own.
 *
 *  The provider's thread reads through settings() when it loads, and the data sources
 *  keep their groups there (their interface takes a QSettings object of the caller's
 *  thread). Every other write, setValue() and modify(), is kept until the pass of the
 *  event loop is over and then handed to the writer's thread with the sync, in one job,
 *  and made there: a setter never takes the lock Qt keeps per file, which a sync holds
 *  across its fsyncs and rename, and the start-up's reads never meet the writer's; Qt shares one in-memory copy of a file among all objects of the
 *  process and keeps the cross-process locking. A sync that fails warns and keeps the
 *  changes for the next one.
 *
 *  Qt syncs a QSettings object by itself on the next pass of its thread's loop after a
 *  write through it; the reader's requests are dropped (an event filter), so that the
 *  sources' writes too are synced on the writer's thread only.
 *
 *  One key may be watched: after each of the writer's syncs, which also read what other
 *  processes wrote, its value is published together with the file's stamp, so that the
 *  provider's thread can tell from one stat() whether its copy is still current.
 */
class MIRELOCORE_AUTOTEST_EXPORT SettingsStore : public QObject
{
    Q_OBJECT
public:
    using Opener = Settings::Opener;

    /*! \a open makes a QSettings object for the store, on either thread; \a writer (not
     *  owned) runs the store's disk work; \a watchedKey, a full key such as
     *  "Mirelo/Enabled", is published after each sync.
     */
    SettingsStore(Opener open, BackgroundWriter *writer, const QString &watchedKey = QString(),
                  QObject *parent = nullptr);
    /*! Syncs what is left, on the writer's thread, and waits for it; before the writer's
     *  thread was ever given this store's work, through the reader on this thread.
     */
    ~SettingsStore() override;

    //! The reader of the provider's thread; also the data sources' settings object.
    QSettings *settings() const { return reader.get(); }
    QString fileName() const;

    /*! Whether the store's file, if there is one, and its folder can be read now. Qt reads
     *  a folder it cannot search as "no file", which would hide the user's choices.
     */
    bool isReadable() const;
    //! Opens the reader of an unreadable store again; answers whether it can be read now.
    bool reopen();

    //! Writes \a value under \a key of group "Mirelo", on the writer's thread after this
    //! pass of the event loop, and schedules a sync.
    void setValue(const QString &key, const QVariant &value);
    //! Replaces the value of \a key of group "Mirelo" by what \a change makes of the
    //! stored one, on the writer's thread, and schedules a sync.
    void modify(const QString &key, std::function<QVariant(const QVariant &)> change);
    //! Schedules a sync after writes made through settings() directly.
    void changed();
    //! Hands the writes given so far to the writer's thread now, not after the pass.
    void handOverWrites();
    /*! Syncs on the writer's thread and waits for it, so that settings() shows what
     *  other processes wrote. The only call that waits for the disk.
     */
    void syncAndWait();
    /*! Moves a scheduled sync behind everything queued on this thread so far: for a store
     *  the provider has left, whose remaining writes need not hold up the next store's.
     */
    void syncAfterWhatIsQueued();
    //! Whether the last sync wrote everything.
    bool lastSyncSucceeded() const;

    //! The watched key's value: the last one written here or read by a sync.
    QVariant watchedValue() const;
    //! Whether the file changed since the last sync read it, by a process other than this one.
    bool changedOnDisk() const;

Q_SIGNALS:
    //! A sync has finished; \a ok tells whether it wrote everything. Only the receivers
    //! connected when the sync started are told.
    void synced(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shared;
    using Writes = std::vector<std::function<void(QSettings *)>>;

    void scheduleSync();
    void syncInBackground();

    BackgroundWriter *const writer;
    std::unique_ptr<QSettings> reader;
    //! What the writer's jobs use; they may outlive this object.
    const std::shared_ptr<Shared> shared;
    //! The writes of this pass, handed to the writer's thread with its sync.
    Writes pendingWrites;
    bool syncScheduled = false;
    //! Whether a job of the writer's thread has used the writer's object.
    bool writerUsed = false;
    quint64 syncGeneration = 0;
};

} // namespace Vantora

#endif
