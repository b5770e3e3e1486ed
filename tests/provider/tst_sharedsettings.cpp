// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "productprocess.h"
#include "providertest.h"
#include "testenvironment.h"

#include "common/settings_p.h"

#include <MireloCore/provider.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <memory>

using namespace Vantora;

namespace {

using MireloTest::sharedProduct;

//! The value of \a key of group "Mirelo" as the bytes of \a product's settings file say, so
//! that no in-memory copy of this process can hide what another process wrote.
QString storedText(const QString &key, const QString &product = sharedProduct)
{
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(MireloTest::fileContents(Settings::product(product)->fileName()))).captured(1);
}

//! Whether \a child ended by itself; it may have before this call.
bool ended(QProcess *child)
{
    return (child->state() == QProcess::NotRunning || child->waitForFinished())
           && child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0;
}

std::unique_ptr<QProcess> startChild(const QString &what)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QStringLiteral(MIRELO_PROVIDER_PROCESS), {what});
    return child;
}

} // namespace

// Two processes of one product at once, such as two instances of an application or an
// application and its helper. Each case runs a few rounds: the processes' timing differs
// from one to the next.
class tst_SharedSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    // Each process counts its start from what the file holds, under the write lock.
    void startsOfTwoProcessesAddUp()
    {
        for (int round = 0; round < 5; ++round) {
            MireloTest::startFresh();
            const auto first = startChild(QStringLiteral("start"));
            const auto second = startChild(QStringLiteral("start"));
            QVERIFY(ended(first.get()));
            QVERIFY(ended(second.get()));
            QCOMPARE(storedText(QStringLiteral("ApplicationStartCount")), QStringLiteral("2"));
            // Both counted a start of the default product too.
            QCOMPARE(storedText(QStringLiteral("ApplicationStartCount"), MireloTest::testProductId),
                     QStringLiteral("2"));
        }
    }

    /* While another process changes the product's telemetry mode and the kill switch once
     * per pass, this one writes its survey interval once per pass and stores its usage time:
     * the other's writes undo none of them, and this one's first check of the switch after
     * the other's last write sees it.
     */
    void anotherProcessWritingTheSameFiles()
    {
        for (int round = 0; round < 3; ++round) {
            MireloTest::startFresh();
            const auto other = startChild(QStringLiteral("toggle"));
            QVERIFY(other->waitForStarted());
            MireloTest::FakeClock clock;
            Provider provider;
            provider.setProductIdentifier(sharedProduct);
            for (int i = 0; i < 1000; ++i) {
                provider.setSurveyInterval(i % 2 ? 30 : 60);
                QCoreApplication::processEvents();
            }
            clock.advance(2000);
            provider.store();
            MireloTest::settle(&provider);

            other->write("finish\n");
            QTRY_VERIFY(other->canReadLine() || other->state() == QProcess::NotRunning);
            QCOMPARE(other->readLine(), QByteArray("done\n"));
            QVERIFY(!provider.isEnabled());
            QVERIFY(ended(other.get()));
            QCOMPARE(storedText(QStringLiteral("ApplicationTime")), QStringLiteral("2"));
            QCOMPARE(storedText(QStringLiteral("SurveyInterval")), QStringLiteral("30"));
        }
    }
};

MIRELO_TEST_MAIN(tst_SharedSettings)
#include "tst_sharedsettings.moc"
