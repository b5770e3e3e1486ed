// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "providertest.h"
#include "testenvironment.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

using namespace MireloTest;

// A choice reaches the disk by the background sync of its event-loop pass, at
// aboutToQuit and when the provider is deleted, also with the application object; a process
// killed after any of them keeps it.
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
    }

    void choiceSurvives()
    {
        QFETCH(QString, how);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(MIRELO_CHOICE_KEEPER), {how});
        QVERIFY(child.waitForStarted());
        if (how == QLatin1String("sync")) {
            QTRY_VERIFY(child.canReadLine() || child.state() == QProcess::NotRunning);
            QCOMPARE(child.readLine(), QByteArray("synced\n"));
            child.kill();
        }
        QVERIFY(child.waitForFinished());
        if (how != QLatin1String("sync"))
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(productValue(QStringLiteral("StatisticsCollectionMode")).toString(),
                 QStringLiteral("DetailedUsageStatistics"));
    }
};

MIRELO_TEST_MAIN(tst_SettingsPersistence)
#include "tst_settingspersistence.moc"
