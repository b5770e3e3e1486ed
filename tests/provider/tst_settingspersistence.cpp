// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "providertest.h"
#include "testenvironment.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

using namespace MireloTest;

// A choice made just before a process ends is on disk afterwards, whichever way it ends:
// by the background sync of its pass (and a kill after it), at aboutToQuit, when the
// provider is deleted, also with the application object or among the static objects,
// and when main() returns or exit() is called with the provider never deleted, before
// or after a pass of the event loop. None of them crashes.
class tst_SettingsPersistence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }

    void choiceSurvives_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("killed after the background sync") << "sync";
        QTest::addRow("quit right after the choice") << "quit";
        QTest::addRow("provider deleted right after the choice") << "destroy";
        QTest::addRow("provider deleted with the application object") << "child";
        QTest::addRow("provider held in a static") << "static";
        QTest::addRow("exit() after one pass") << "exit-after-pass";
        QTest::addRow("exit() before any pass") << "exit-before-pass";
        QTest::addRow("exit() in a slot of the running loop") << "exit-in-slot";
        QTest::addRow("main() returns after one pass, the provider never deleted") << "leaked";
    }

    void choiceSurvives()
    {
        QFETCH(QString, how);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(MIRELO_PROVIDER_PROCESS), {how});
        QVERIFY(child.waitForStarted());
        if (how == QLatin1String("sync")) {
            QTRY_VERIFY(child.canReadLine() || child.state() == QProcess::NotRunning);
            QCOMPARE(child.readLine(), QByteArray("synced\n"));
            child.kill();
        }
        QVERIFY(child.waitForFinished());
        if (how != QLatin1String("sync")) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
        QCOMPARE(productValue(QStringLiteral("StatisticsCollectionMode")).toString(),
                 QStringLiteral("DetailedUsageStatistics"));
    }
};

MIRELO_TEST_MAIN(tst_SettingsPersistence)
#include "tst_settingspersistence.moc"
