// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "provider/sharedfile_p.h"
#include "provider/settingsfile_p.h"
#include "provider/storagequeue_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>

#include <memory>
#include <thread>

#include <unistd.h>

using namespace Vantora;

using MireloTest::fileContents;

class tst_SettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MireloTest::TestEnvironment::clearStorage();
        path = QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME")) + QStringLiteral("/store.conf");
    }

    // The writes of one event-loop pass reach the disk in one sync, after the pass.
    void writesOfOnePassAreSyncedTogether()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        QSignalSpy synced(&store, &SettingsFile::synced);
        store.setValue(QStringLiteral("A"), 1);
        store.setValue(QStringLiteral("B"), 2);
        store.reader()->setValue(QStringLiteral("Source-x/C"), 3);
        store.changed();
        // Kept until the pass is over, then made and synced on the writer's thread.
        writer.waitForDone();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(store.reader()->value(QStringLiteral("Mirelo/B")), QVariant());

        QVERIFY(synced.wait());
        // In the one copy of the file the process keeps.
        QCOMPARE(store.reader()->value(QStringLiteral("Mirelo/B")), QVariant(2));
        QCOMPARE(synced.count(), 1);
        QCOMPARE(synced.at(0).at(0).toBool(), true);
        const QByteArray text = fileContents(path);
        QVERIFY(text.contains("[Mirelo]\nA=1\nB=2\n"));
        QVERIFY(text.contains("[Source-x]\nC=3\n"));

        // Nothing written, nothing synced.
        QCoreApplication::processEvents();
        writer.waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(synced.count(), 1);
    }

    void destructionSyncsWhatIsLeft()
    {
        {
            StorageQueue writer;
            SettingsFile store(opener(), &writer);
            store.setValue(QStringLiteral("A"), 1);
        }
        QVERIFY(fileContents(path).contains("A=1"));
    }

    // A directory where the file belongs stops every write, also for root.
    void failedSyncWarnsAndKeepsTheChanges()
    {
        QVERIFY(QDir().mkpath(path));
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        QVERIFY(!store.isReadable());
        QSignalSpy synced(&store, &SettingsFile::synced);
        const QString warning = QStringLiteral("^Could not write the settings file \"%1\" - the changes are kept and "
                                               "written again at the next sync$")
                                    .arg(QRegularExpression::escape(path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        store.setValue(QStringLiteral("A"), 1);
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(0).at(0).toBool(), false);
        QVERIFY(!store.lastSyncSucceeded());
        QCOMPARE(store.reader()->value(QStringLiteral("Mirelo/A")), QVariant(1));

        QVERIFY(QDir(path).removeRecursively());
        store.setValue(QStringLiteral("B"), 2);
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(1).at(0).toBool(), true);
        QVERIFY(fileContents(path).contains("[Mirelo]\nA=1\nB=2\n"));
    }

    // A change computed from the stored value is made where the value is current: on the
    // writer's thread, after the writes given before it.
    void modifyStartsFromTheStoredValue()
    {
        {
            QSettings other(path, QSettings::IniFormat);
            other.setValue(QStringLiteral("Mirelo/Count"), 4);
        }
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        const auto increment = [](const QVariant &stored) { return QVariant(stored.toInt() + 1); };
        store.modify(QStringLiteral("Count"), increment);
        store.setValue(QStringLiteral("Count"), 10);
        store.modify(QStringLiteral("Count"), increment);
        store.syncAndWait();
        QCOMPARE(store.reader()->value(QStringLiteral("Mirelo/Count")), QVariant(11));
    }

    // A change computed from the stored value starts from what another process wrote under
    // the write lock, although this process's copy of the file is older.
    void modifyStartsFromAnotherProcessesWrite()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        store.setValue(QStringLiteral("Count"), 4);
        store.syncAndWait();
        {
            const SharedFile::WriteLock otherProcess(SharedFile::path(path), false);
            QVERIFY(otherProcess.isHeld());
            store.modify(QStringLiteral("Count"), [](const QVariant &stored) { return QVariant(stored.toInt() + 1); });
            // The sync is handed over and waits for the lock.
            QCoreApplication::processEvents();
            writeAsAnotherProcess("[Mirelo]\nCount=40\n");
        }
        store.syncAndWait();
        QCOMPARE(store.reader()->value(QStringLiteral("Mirelo/Count")), QVariant(41));
        QVERIFY(fileContents(path).contains("Count=41"));
    }

    // Each write leaves the file with a later time than the version it replaced, even one
    // ahead of the clock, as a version written within the same tick of the file system's
    // clock would be; other processes tell the versions apart by their times.
    void writeMovesTheFileTimeOn()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        store.setValue(QStringLiteral("A"), 1);
        store.syncAndWait();
        const QDateTime ahead = QDateTime::currentDateTimeUtc().addSecs(60);
        {
            QFile file(path);
            QVERIFY(file.open(QFile::ReadWrite));
            QVERIFY(file.setFileTime(ahead, QFileDevice::FileModificationTime));
        }
        store.setValue(QStringLiteral("A"), 2);
        store.syncAndWait();
        QVERIFY(fileContents(path).contains("A=2"));
        QCOMPARE_GT(QFileInfo(path).lastModified(), ahead);
    }

    // A value of the watched key written here stays the published one while a sync handed
    // over before it runs.
    void ownWriteIsNotPublishedOver()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer, QStringLiteral("Mirelo/Enabled"));
        store.setValue(QStringLiteral("Enabled"), false);
        QCoreApplication::processEvents();
        store.setValue(QStringLiteral("Enabled"), true);
        writer.waitForDone();
        QCOMPARE(store.watchedValue(), QVariant(true));
        store.syncAndWait();
        QCOMPARE(store.watchedValue(), QVariant(true));
        QVERIFY(fileContents(path).contains("Enabled=true"));
    }

    // While the storage thread is held up, the writes of later passes wait in one job.
    void heldUpWritesWaitInOneJob()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        QSignalSpy synced(&store, &SettingsFile::synced);
        {
            const SharedFile::WriteLock otherProcess(SharedFile::path(path), true);
            for (int pass = 0; pass < 20; ++pass) {
                store.setValue(QStringLiteral("Pass"), pass);
                QCoreApplication::processEvents();
            }
        }
        writer.waitForDone();
        QCoreApplication::processEvents();
        // The first job may have started before the second pass, and then waits with the rest.
        QVERIFY(synced.count() >= 1 && synced.count() <= 2);
        QVERIFY(fileContents(path).contains("Pass=19"));
    }

    // The writes of a store whose thread ends without deleting it are on disk once the
    // thread is gone, as at exit() on the main thread.
    void writesOfAnEndingThreadAreKept()
    {
        std::unique_ptr<StorageQueue> writer;
        std::unique_ptr<SettingsFile> store;
        std::thread([&] {
            writer = std::make_unique<StorageQueue>();
            store = std::make_unique<SettingsFile>(opener(), writer.get());
            store->setValue(QStringLiteral("A"), 1);
        }).join();
        QVERIFY(fileContents(path).contains("A=1"));
        // Its thread gone, the store writes on the caller's.
        store->setValue(QStringLiteral("B"), 2);
        store.reset();
        writer.reset();
        QVERIFY(fileContents(path).contains("B=2"));
    }

    // The watched value is this process's last write until a sync reads another process's.
    void watchedValueFollowsOwnWritesAndOtherProcesses()
    {
        StorageQueue writer;
        SettingsFile store(opener(), &writer, QStringLiteral("Mirelo/Enabled"));
        QCOMPARE(store.watchedValue(), QVariant());
        QVERIFY(!store.changedOnDisk());
        store.setValue(QStringLiteral("Enabled"), false);
        QCOMPARE(store.watchedValue(), QVariant(false));
        QSignalSpy synced(&store, &SettingsFile::synced);
        QVERIFY(synced.wait());
        QVERIFY(!store.changedOnDisk());

        // Another process: a file written anew, under the same name.
        const QString otherFile = path + QStringLiteral(".other");
        {
            QSettings other(otherFile, QSettings::IniFormat);
            other.setValue(QStringLiteral("Mirelo/Enabled"), true);
        }
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(otherFile, path));
        QVERIFY(store.changedOnDisk());
        store.syncAndWait();
        QVERIFY(!store.changedOnDisk());
        QCOMPARE(store.watchedValue().toBool(), true);
    }

    void unreadableFolderIsNoFreshStore_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addRow("no file yet") << false;
        QTest::addRow("file") << true;
    }

    // Qt reads a folder it cannot search as a store without a file.
    void unreadableFolderIsNoFreshStore()
    {
        QFETCH(bool, fileExists);
        if (::geteuid() == 0)
            QSKIP("folder permissions do not stop root; scripts/run-unprivileged-tests.sh runs this case as nobody");
        const QString folder = QFileInfo(path).path() + QStringLiteral("/locked");
        path = folder + QStringLiteral("/store.conf");
        QVERIFY(QDir().mkpath(folder));
        if (fileExists)
            QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("Mirelo/Enabled"), false);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions()));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        StorageQueue writer;
        SettingsFile store(opener(), &writer);
        QVERIFY(!store.isReadable());
        QVERIFY(!store.reopen());
    }

private:
    //! Writes the store's file anew, as another process's QSettings would.
    void writeAsAnotherProcess(const QByteArray &text) const
    {
        QSaveFile file(path);
        QVERIFY(file.open(QFile::WriteOnly));
        file.write(text);
        QVERIFY(file.commit());
    }

    SettingsFile::Opener opener() const
    {
        return [file = path] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    }

    QString path;
};

MIRELO_TEST_MAIN(tst_SettingsFile)
#include "tst_settingsfile.moc"
