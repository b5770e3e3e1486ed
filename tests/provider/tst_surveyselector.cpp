// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The survey selection's own state: what it loads from the two stores, what it writes
// when a survey is taken, and which offers it lets through.

#include "fakeclock.h"
#include "testenvironment.h"

#include "provider/storagequeue_p.h"
#include "provider/settingsfile_p.h"
#include "provider/surveyselector_p.h"
#include "surveytargetexpressiondataprovider.h"

#include <MireloCore/surveyinfo.h>

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtTest/QTest>

using namespace Vantora;

namespace {

// Tests a SurveySelector by itself, without a Provider around it. Loading is fed from two INI
// files, one for the product and one shared globally; completing a survey writes through two
// SettingsFile objects that share one StorageQueue. Acceptance is asked with a small fixed set of
// source values. init() gives each test an empty configuration directory, and a FakeClock supplies
// the time wherever dates count.
constexpr qint64 day = 24 * 3600 * 1000;
const QString surveyA = QStringLiteral("{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}");

SurveyInfo offer(const QString &uuid, const QString &target = QString())
{
    return SurveyInfo::fromJson(QJsonObject{{QStringLiteral("uuid"), uuid},
                                            {QStringLiteral("url"), QStringLiteral("https://survey.example.com/s")},
                                            {QStringLiteral("target"), target}});
}

//! One source "screens" whose "count" is 2.
class Values : public SurveyTargetExpressionDataProvider
{
public:
    // An unknown id gives an invalid QVariant, which stands for a source that does not exist.
    QVariant sourceValue(const QString &sourceId) const override
    {
        return sourceId == QLatin1String("screens") ? QVariant(QVariantMap{{QStringLiteral("count"), 2}}) : QVariant();
    }
};

} // namespace

class tst_SurveySelector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MireloTest::TestEnvironment::clearStorage();
        directory = QDir(qEnvironmentVariable("XDG_CONFIG_HOME"));
        // The directory is made again after the clearing, so that the INI files can be created in
        // it.
        QDir().mkpath(directory.path());
    }

    void load_data()
    {
        QTest::addColumn<int>("productDaysAgo"); // -1: absent; -2: a day in the future
        QTest::addColumn<int>("globalDaysAgo");
        QTest::addColumn<int>("expectedDaysAgo"); // -1: invalid
        // The later of the two times counts, whichever store it comes from; the next row swaps
        // them.
        QTest::addRow("global later") << 10 << 2 << 2;
        QTest::addRow("global earlier") << 2 << 10 << 2;
        QTest::addRow("only global") << -1 << 3 << 3;
        QTest::addRow("only product") << 3 << -1 << 3;
        QTest::addRow("neither") << -1 << -1 << -1;
        // A stored time later than now is cut back to now. Taken as it stands, a time set by a
        // wrong clock would hold surveys back for longer than the interval.
        QTest::addRow("product in the future reads as now") << -2 << -1 << 0;
    }

    void load()
    {
        QFETCH(int, productDaysAgo);
        QFETCH(int, globalDaysAgo);
        QFETCH(int, expectedDaysAgo);
        MireloTest::FakeClock clock;
        // A negative count goes forward: daysAgo(-1) is tomorrow.
        const auto daysAgo = [&](int days) { return clock.now().addDays(-days); };
        // The same two objects are written here and handed to load(), so nothing has to reach the
        // disk in between.
        QSettings product(directory.filePath(QStringLiteral("product.conf")), QSettings::IniFormat);
        QSettings global(directory.filePath(QStringLiteral("global.conf")), QSettings::IniFormat);
        product.setValue(QStringLiteral("Mirelo/CompletedSurveys"), QStringList{surveyA});
        // -1 already means absent in the table, so a day in the future is written as -2 and turned
        // into -1 only here.
        if (productDaysAgo != -1)
            product.setValue(QStringLiteral("Mirelo/LastSurvey"), daysAgo(productDaysAgo == -2 ? -1 : productDaysAgo));
        if (globalDaysAgo != -1)
            global.setValue(QStringLiteral("Mirelo/LastSurvey"), daysAgo(globalDaysAgo));

        SurveySelector selector;
        selector.load(product, global, clock.now());
        QCOMPARE(selector.completedSurveys(), QStringList{surveyA});
        // An expected -1 compares with a default QDateTime, which is invalid: no survey has been
        // taken.
        QCOMPARE(selector.lastSurveyTime(), expectedDaysAgo == -1 ? QDateTime() : daysAgo(expectedDaysAgo));
    }

    // A survey taken is written into both stores, and holds back the next offer.
    void completeWritesBothStores()
    {
        MireloTest::FakeClock clock;
        // Declared before the two files that keep a pointer to it, and so destroyed after them.
        StorageQueue writer;
        // Returns a function that opens a new QSettings on each call. The path is captured by
        // value because name is gone by the time the function runs.
        const auto opener = [this](const QString &name) {
            return
                [file = directory.filePath(name)] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        };
        SettingsFile product(opener(QStringLiteral("product.conf")), &writer);
        SettingsFile global(opener(QStringLiteral("global.conf")), &writer);
        SurveySelector selector;
        Values values;
        // Nothing is completed and no time is known yet, so the interval of 30 cannot refuse the
        // offer.
        QVERIFY(selector.accepts(offer(surveyA), 30, values));

        // Changes the selector's own state as well as both stores: the refusals below come without
        // another load().
        selector.complete(offer(surveyA), clock.now(), product, global);
        // Both files must be written out before their readers are asked for the values.
        product.syncAndWait();
        global.syncAndWait();
        QCOMPARE(product.reader()->value(QStringLiteral("Mirelo/CompletedSurveys")).toStringList(),
                 QStringList{surveyA});
        QCOMPARE(product.reader()->value(QStringLiteral("Mirelo/LastSurvey")).toDateTime(), clock.now());
        QCOMPARE(global.reader()->value(QStringLiteral("Mirelo/LastSurvey")).toDateTime(), clock.now());

        const QString surveyB = QStringLiteral("{0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f}");
        // Interval 0 leaves the completed list as the only reason to refuse surveyA. The next line
        // is the reverse: surveyB is not in the list, so only the time refuses it.
        QVERIFY(!selector.accepts(offer(surveyA), 0, values));
        QVERIFY(!selector.accepts(offer(surveyB), 30, values));
        // 31 days, one more than the interval; day is a qint64, so the 2678400000 ms do not
        // overflow.
        clock.advance(31 * day);
        QVERIFY(selector.accepts(offer(surveyB), 30, values));
    }

    void accepts_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("no target") << QString() << true;
        QTest::addRow("target holds") << QStringLiteral("screens.count == 2") << true;
        QTest::addRow("target fails") << QStringLiteral("screens.count > 2") << false;
        // The right side of the comparison is missing. A target that cannot be parsed refuses the
        // survey instead of being treated as no target.
        QTest::addRow("target unreadable") << QStringLiteral("screens.count ==") << false;
    }

    void accepts()
    {
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        SurveySelector selector;
        Values values;
        // A new selector and interval 0 leave the target as the only thing that can decide.
        QCOMPARE(selector.accepts(offer(surveyA, target), 0, values), accepted);
    }

private:
    // Set by init() before each test; both INI files are placed here.
    QDir directory;
};

MIRELO_TEST_MAIN(tst_SurveySelector)
#include "tst_surveyselector.moc"
