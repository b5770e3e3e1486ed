// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SETTINGSFILE_P_H
#define MIRELOCORE_SETTINGSFILE_P_H

#include "common/autotestexport_p.h"
#include "common/settings_p.h"

#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace Vantora {

class StorageQueue;

/*! One of the provider's settings stores, the product's or the global one, kept open for
 *  the provider's lifetime; and how the provider's settings reach the disk.
 *
 *  Objects, threads and locks
 *  - Each store (product or global) has a reader, a QSettings object of the provider's
 *    thread opened once: the provider loads through it, and the data sources read and
 *    write their groups through it. Its own requests to sync are dropped.
 *  - Each store has a writer, a second QSettings object of the same file, kept in the
 *    store's FileWriter and used on the storage thread only. Every sync is made there.
 *    The storage thread is one thread for all providers of the process, running jobs one
 *    after another in the order given (StorageQueue).
 *  - Qt keeps one in-memory copy of a file for all QSettings objects of the process, under
 *    a lock of its own: what the reader writes is in the copy the writer syncs, and what a
 *    sync reads from the disk the reader sees at once.
 *  - The pending writes (setValue(), modify(), changed() after the sources wrote) belong to
 *    the provider's thread until they are handed over. The FileWriter's queued writes, its
 *    published value and stamp, and the store it tells of its syncs are guarded by its
 *    mutex; the queue's jobs and counts by the storage thread's lock.
 *
 *  What happens when
 *  - During a pass of the event loop the writes are only collected. A sync posted by the
 *    first of them runs after everything the pass queued, and hands them over in one job;
 *    a store has at most one job waiting, which takes every later hand-over along.
 *  - A job takes the store's write lock (SharedFile::WriteLock), which every process
 *    using the library takes to change the file; reads the file again first if a step
 *    needs the stored value and the file changed since this process last read it; makes
 *    the steps and syncs; keeps the file's time ahead of the version it replaced; and
 *    publishes the watched value with the file's stamp. A failed sync warns and leaves the
 *    changes in the in-memory copy for the next one.
 *  - syncAndWait() hands over and waits for the disk: at Provider::load(), at aboutToQuit
 *    (after the provider stored its state), and when a check of the kill switch finds
 *    that another process wrote the file. Nothing else waits for the disk on the provider's
 *    thread. reopen() opens the reader of an unreadable store anew.
 *  - A store that is destroyed (with its provider, or a product the provider left) hands
 *    over what is left with a last sync and waits for it.
 *  - When the provider's thread ends, or ends the process by returning from main() or by
 *    exit(), every store still alive hands over what is left, and the storage thread
 *    finishes it and is joined, before any static object is destroyed. A store destroyed
 *    after that, as a static object, finds nothing left and writes on its own thread.
 *  - The reader's destructor syncs, on the provider's thread, if the sources wrote through
 *    it; after the store's last sync that only compares the file's time, and reads the
 *    file if another process wrote it since.
 *
 *  What another process sees
 *  - A change is on disk once the job of its pass has run: a process killed after that
 *    keeps it; one killed within the pass or its sync may lose it.
 *  - Another process sees it at its next read: the kill switch at its next check (one
 *    stat() tells whether the file changed since the last sync there), the rest at its next
 *    load. A change computed from the stored value (the start count, the usage time, the
 *    times of the last survey and encouragement, the completed surveys) is computed under the
 *    write lock from what the file holds then, so that no process undoes another's.
 */
class MIRELOCORE_AUTOTEST_EXPORT SettingsFile : public QObject
{
    Q_OBJECT
public:
    using Opener = Settings::Opener;

    /*! \a open makes a QSettings object for the store, on either thread; \a queue (not
     *  owned, made on this thread) runs the store's disk work; \a watchedKey, a full key
     *  such as "Mirelo/Enabled", is published after each sync.
     */
    SettingsFile(Opener open, StorageQueue *queue, const QString &watchedKey = QString(), QObject *parent = nullptr);
    //! Hands over what is left with a sync, and waits for it.
    ~SettingsFile() override;

    //! The reader of the provider's thread; also the data sources' settings object.
    QSettings *reader() const { return readerObject.get(); }
    QString fileName() const;

    /*! Whether the store's file, if there is one, and its folder can be read now. Qt reads
     *  a folder it cannot search as "no file", which would hide the user's choices.
     */
    bool isReadable() const;
    //! Opens the reader of an unreadable store again; answers whether it can be read now.
    bool reopen();

    //! Writes \a value under \a key of group "Mirelo", on the storage thread after this
    //! pass of the event loop.
    void setValue(const QString &key, const QVariant &value);
    /*! Replaces the value of \a key of group "Mirelo" by what \a change makes of the
     *  stored one, under the write lock, on the storage thread after this pass.
     */
    void modify(const QString &key, std::function<QVariant(const QVariant &)> change);
    /*! Writes \a time under \a key of group "Mirelo" unless the stored time is later,
     *  as modify() does; a stored time later than \a time itself counts as \a time.
     */
    void setLaterTime(const QString &key, const QDateTime &time);
    //! Schedules a sync after writes made through reader() directly.
    void changed();
    /*! Syncs on the storage thread and waits for it, so that reader() shows what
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
    //! Whether the file changed since the last sync read or wrote it.
    bool changedOnDisk() const;

Q_SIGNALS:
    //! A sync has finished; \a ok tells whether it wrote everything. Only the receivers
    //! connected when the sync was handed over are told.
    void synced(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class FileWriter;
    //! Writes handed over together.
    struct Writes
    {
        std::vector<std::function<void(QSettings *)>> steps;
        //! Whether there is anything to sync: steps, or writes made through the reader.
        bool changes = false;
        //! Whether a step computes its value from the stored one.
        bool readsStored = false;
        //! How many values of the watched key the provider's thread had written when the
        //! writes were handed over.
        quint64 watchedWritesBefore = 0;
        void append(Writes &&later);
    };

    void scheduleSync();
    //! Hands the pending writes over with a sync; \a notify asks for synced().
    void handOver(bool notify);
    //! Hands over what is left at the end of this thread, which will run no more passes.
    void finishAtThreadEnd();

    StorageQueue *const queue;
    std::unique_ptr<QSettings> readerObject;
    //! What the storage thread's jobs use; they may outlive this object.
    const std::shared_ptr<FileWriter> fileWriter;
    Writes pendingWrites;
    bool syncScheduled = false;
    quint64 syncGeneration = 0;
};

} // namespace Vantora

#endif
