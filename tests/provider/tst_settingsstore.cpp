// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include "provider/backgroundwriter_p.h"
#include "provider/settingsstore_p.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

using namespace Vantora;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails the caller's
// contains() check.
QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs a SettingsStore on an INI file in storage cleared before each test. Writes go in through
// the store, synced() reports whether each sync succeeded, and the file's text is then checked.
class tst_SettingsStore : public QObject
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
        // Declared before the store, so it is destroyed after it and the store's pointer stays
        // valid throughout.
        BackgroundWriter writer;
        SettingsStore store(opener(), &writer);
        QSignalSpy synced(&store, &SettingsStore::synced);
        store.setValue(QStringLiteral("A"), 1);
        store.setValue(QStringLiteral("B"), 2);
        // Writes past setValue(), with a full key outside the Mirelo group; changed() then tells
        // the store about it.
        store.settings()->setValue(QStringLiteral("Source-x/C"), 3);
        store.changed();
        // No event loop has run yet: the value can be read from memory, but there is no file.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(store.settings()->value(QStringLiteral("Mirelo/B")), QVariant(2));

        QVERIFY(synced.wait());
        QCOMPARE(synced.count(), 1);
        QCOMPARE(synced.at(0).at(0).toBool(), true);
        const QByteArray text = fileText(path);
        QVERIFY(text.contains("[Mirelo]\nA=1\nB=2\n"));
        QVERIFY(text.contains("[Source-x]\nC=3\n"));

        // Nothing written, nothing synced.
        QCoreApplication::processEvents();
        // Lets a sync started by the events above finish; the second processEvents() then delivers
        // its signal, if there were one.
        writer.waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(synced.count(), 1);
    }

    void destructionSyncsWhatIsLeft()
    {
        {
            // No events are processed in this block, so the write can reach the disk only through
            // the destructors.
            BackgroundWriter writer;
            SettingsStore store(opener(), &writer);
            store.setValue(QStringLiteral("A"), 1);
        }
        QVERIFY(fileText(path).contains("A=1"));
    }

    // A directory where the file belongs stops every write, also for root.
    void failedSyncWarnsAndKeepsTheChanges()
    {
        QVERIFY(QDir().mkpath(path));
        BackgroundWriter writer;
        SettingsStore store(opener(), &writer);
        QVERIFY(!store.isReadable());
        QSignalSpy synced(&store, &SettingsStore::synced);
        const QString warning = QStringLiteral("^Could not write the settings file \"%1\" - the changes are kept and "
                                               "written again at the next sync$")
                                    .arg(QRegularExpression::escape(path));
        // Must come before the write; the test also fails if the warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        store.setValue(QStringLiteral("A"), 1);
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(0).at(0).toBool(), false);
        QVERIFY(!store.lastSyncSucceeded());
        QCOMPARE(store.settings()->value(QStringLiteral("Mirelo/A")), QVariant(1));

        // Clears the obstacle. Only B is set afterwards, so finding A in the file shows that the
        // failed change was kept.
        QVERIFY(QDir(path).removeRecursively());
        store.setValue(QStringLiteral("B"), 2);
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(1).at(0).toBool(), true);
        QVERIFY(fileText(path).contains("[Mirelo]\nA=1\nB=2\n"));
    }

private:
    SettingsStore::Opener opener() const
    {
        // Captures a copy of the path, so the opener does not depend on this object; each call
        // makes a new QSettings.
        return [file = path] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
    }

    QString path;
};

MIRELO_TEST_MAIN(tst_SettingsStore)
#include "tst_settingsstore.moc"
