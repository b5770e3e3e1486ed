// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The provider on settings it cannot read or write, and the audit log of quick submissions.

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "scriptedserver.h"
#include "testenvironment.h"

#include "common/auditlog_p.h"
#include "common/settings_p.h"
#include "provider/provider_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

#include <unistd.h>

using namespace Vantora;
using MireloTest::ScriptedServer;

namespace {

// The ways a settings path can be made unreadable. The values travel through the int column "how"
// of the test tables and are cast back with Damage(how), so the enum need not be known to Qt's
// meta-type system.
enum class Damage {
    DirectoryInPlace,
    NoPermission,
    FolderNoPermission
};

//! Damages the settings file at \a path; false when this cannot be shown here.
bool damage(const QString &path, Damage how)
{
    // The folder may not exist yet after a fresh start, and neither open() nor the steps below
    // would create it.
    QDir().mkpath(QFileInfo(path).path());
    switch (how) {
    case Damage::DirectoryInPlace:
        return QDir().mkpath(path);
    case Damage::NoPermission: {
        QFile file(path);
        if (!file.open(QFile::WriteOnly))
            return false;
        // The store holds an explicit "off" before its rights are taken away, so code that took an
        // unreadable store for an empty one would miss a choice that is really there.
        file.write("[Mirelo]\nEnabled=false\n");
        file.close();
        // An empty permission set takes reading and writing from the owner too. It has to follow
        // the write, as the file could not be opened afterwards.
        return file.setPermissions(QFileDevice::Permissions());
    }
    case Damage::FolderNoPermission: {
        // Qt reads a folder it cannot search as a store without a file.
        QFile file(path);
        if (!file.open(QFile::WriteOnly))
            return false;
        file.write("[Mirelo]\nEnabled=false\n");
        file.close();
        // Here the file keeps its own rights and the folder loses them, so the path cannot even be
        // looked up.
        return QFile::setPermissions(QFileInfo(path).path(), QFileDevice::Permissions());
    }
    }
    return false;
}

// Undoes each kind of damage and leaves nothing at the path. The folder comes first: without
// search permission on it, the calls on the path itself would fail.
void repair(const QString &path)
{
    QFile::setPermissions(QFileInfo(path).path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void addDamageRows()
{
    QTest::addColumn<int>("how");
    QTest::addRow("directory in place of the file") << int(Damage::DirectoryInPlace);
    QTest::addRow("no permission") << int(Damage::NoPermission);
    QTest::addRow("no permission on the folder") << int(Damage::FolderNoPermission);
}

} // namespace

// Permissions do not stop root; a directory in place of the file shows the fault to anyone.
#define SKIP_PERMISSIONS_AS_ROOT(how) \
    if (Damage(how) != Damage::DirectoryInPlace && ::geteuid() == 0) \
    QSKIP("file permissions do not stop root; scripts/run-unprivileged-tests.sh runs this case as nobody")

// Each test damages or rewrites a settings file behind the provider's back, then checks both what
// the provider answers and what reached the server or the disk. Files are read and written with
// QFile where the point is what another program would leave or find there.
class tst_StorageFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MireloTest::startFresh(); }

    void killSwitchFailsClosed_data() { addDamageRows(); }

    // The user's "off" may be in the global store that cannot be read: nothing goes out.
    void killSwitchFailsClosed()
    {
        QFETCH(int, how);
        SKIP_PERMISSIONS_AS_ROOT(how);
        const QString path = Settings::global()->fileName();
        QVERIFY(damage(path, Damage(how)));

        ScriptedServer server;
        // Registered before the provider exists, because the warning may come as soon as the
        // global store is read. Qt Test also fails the case if the announced message never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("The global settings \"%1\" cannot be read; nothing is sent, "
                                                       "offered or encouraged until they can")
                                            .arg(path)));
        Provider provider;
        // Server, mode and the lowest thresholds are all set, so that a submission, a survey and
        // an encouragement have no other reason to be held back than the switch.
        provider.setFeedbackServer(server.url());
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.setSurveyInterval(0);
        provider.setSubmissionInterval(1);
        provider.setApplicationStartsUntilEncouragement(0);
        provider.setEncouragementDelay(0);
        QVERIFY(!provider.isEnabled());
        auto d = ProviderPrivate::get(&provider);
        QVERIFY(!d->submissionTimer->isActive());
        QVERIFY(!d->encouragement->timer()->isActive());
        QTest::ignoreMessage(QtWarningMsg, "Global kill switch is enabled");
        provider.submit();
        // The offer is well-formed and the survey interval is 0, so the refusal comes from the
        // switch and not from the offer.
        QVERIFY(!d->selectSurvey(SurveyInfo::fromJson(
            QJsonObject{{QStringLiteral("uuid"), QStringLiteral("6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e")},
                        {QStringLiteral("url"), QStringLiteral("https://survey.example.com/s")}})));
        QCoreApplication::processEvents();
        QVERIFY(server.requests().isEmpty());
        // No network manager was created, so submit() stopped before any network work. An empty
        // request list alone would not rule out a request still on its way.
        QCOMPARE(d->submitter->networkAccessManager(), nullptr);

        // Readable again, the store counts once more.
        repair(path);
        // No event loop runs between the repair and this call, so isEnabled() has to look at the
        // store again by itself.
        QVERIFY(provider.isEnabled());
        repair(path);
    }

    // The stores stay open, but the kill switch another application turned off holds at once.
    void killSwitchFromAnotherApplication()
    {
        ScriptedServer server;
        Provider provider;
        provider.setFeedbackServer(server.url());
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        // Asked once while there is no global file, so that the provider has already seen the
        // switch on when the file changes.
        QVERIFY(provider.isEnabled());
        QFile file(Settings::global()->fileName());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QVERIFY(file.open(QFile::WriteOnly));
        file.write("[Mirelo]\nEnabled=false\n");
        file.close();

        QTest::ignoreMessage(QtWarningMsg, "Global kill switch is enabled");
        // submit() comes before the second isEnabled(), which shows that it checks the switch
        // itself and does not lean on another call having refreshed it.
        provider.submit();
        QVERIFY(!provider.isEnabled());
        QCoreApplication::processEvents();
        QVERIFY(server.requests().isEmpty());
    }

    void choiceThatCannotBeWrittenIsKept_data() { addDamageRows(); }

    // A failed write warns, keeps the choice in memory and is made again at the next sync.
    void choiceThatCannotBeWrittenIsKept()
    {
        QFETCH(int, how);
        SKIP_PERMISSIONS_AS_ROOT(how);
        const QString path = Settings::product(MireloTest::testProductId)->fileName();
        QVERIFY(damage(path, Damage(how)));

        Provider provider;
        auto d = ProviderPrivate::get(&provider);
        provider.setTelemetryMode(Provider::DetailedUsageStatistics);
        // The spy can follow the setter because the write is made later, from the event loop that
        // wait() runs. The signal's argument tells whether the write succeeded.
        QSignalSpy synced(d->productSettings.get(), &SettingsFile::synced);
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Could not write the settings file \"%1\" - the changes are kept "
                                                    "and written again at the next sync")
                                         .arg(path)));
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(0).at(0).toBool(), false);
        QCOMPARE(provider.telemetryMode(), Provider::DetailedUsageStatistics);

        repair(path);
        // A second change brings about the next sync. The file must then hold this value and also
        // the mode whose write failed.
        provider.setSurveyInterval(30);
        QVERIFY(synced.wait());
        QCOMPARE(synced.at(1).at(0).toBool(), true);
        QFile file(path);
        QVERIFY(file.open(QFile::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("StatisticsCollectionMode=DetailedUsageStatistics"));
        QVERIFY(text.contains("SurveyInterval=30"));
    }

    // Two submissions within one second leave two records, each readable by its own time.
    void twoSubmissionsInOneSecond()
    {
        MireloTest::FakeClock clock;
        ScriptedServer server;
        Provider provider;
        auto source = new MireloTest::FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation,
                                                  MireloTest::valueMap(1));
        provider.addDataSource(source);
        provider.setFeedbackServer(server.url());
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.submit();
        // The reset marks the first submission as complete, so the new value below can only appear
        // in the second report.
        QTRY_COMPARE(source->resetCalls, 1);
        source->value = MireloTest::valueMap(2);
        // 400 ms keep the clock within second 14:07:09, so both records share the time stamp
        // 20260305-140709.
        clock.advance(400);
        provider.submit();
        QTRY_COMPARE(source->resetCalls, 2);
        MireloTest::settle(&provider);

        QStringList names = QDir(AuditLog::directory()).entryList(QDir::Files);
        names.sort();
        // The later record sorts first, as '-' comes before '.' in the character order.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("20260305-140709-400.log"), QStringLiteral("20260305-140709.log")}));
        for (const QString &name : names) {
            QFile file(AuditLog::directory() + QLatin1Char('/') + name);
            QVERIFY(file.open(QFile::ReadOnly));
            const int value = name.contains(QLatin1String("-400")) ? 2 : 1;
            QVERIFY(file.readAll().contains("\"value\": " + QByteArray::number(value)));
        }
    }
};

MIRELO_TEST_MAIN(tst_StorageFaults)
#include "tst_storagefaults.moc"
