// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fakeclock.h"
#include "fixedsource.h"
#include "providertest.h"
#include "scriptedserver.h"
#include "testenvironment.h"

#include "provider/provider_p.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

#include <functional>
#include <vector>

using namespace Vantora;
using MireloTest::FakeClock;
using MireloTest::FixedSource;
using MireloTest::valueMap;

namespace {

// Checks which survey offers a Provider announces and what a completed survey leaves behind. The
// tests register sources with known values, then either put an offer straight to the selection
// rule through select(), or let a scripted server return offers as the answer to a submission.
// They judge the outcome by the surveyAvailable signals and by how often a source was asked for
// data, which shows whether the target was evaluated at all. Stored state outlives a provider, so
// init() starts each test afresh, and a test that reads the settings itself first lets the
// provider settle. Where time matters, a FakeClock is created before the provider.
const QString surveyA = QStringLiteral("{6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e}");
const QString surveyB = QStringLiteral("{0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f}");
const QString surveyC = QStringLiteral("{11111111-2222-4333-8444-555555555555}");
const QString surveyUrl = QStringLiteral("https://survey.example.com/s");

// Goes through fromJson() as a real offer does. An empty target is always written, and counts as
// having no target.
SurveyInfo offer(const QString &target, const QString &uuid = surveyA)
{
    return SurveyInfo::fromJson(QJsonObject{
        {QStringLiteral("uuid"), uuid}, {QStringLiteral("url"), surveyUrl}, {QStringLiteral("target"), target}});
}

// The same offer as bytes, for tests that splice it into a server answer or parse it themselves.
// Building it through QJsonDocument escapes whatever the target contains.
QByteArray offerJson(const QString &uuid, const QString &target)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("uuid"), uuid},
                                     {QStringLiteral("url"), surveyUrl},
                                     {QStringLiteral("target"), target}})
        .toJson(QJsonDocument::Compact);
}

//! A source whose value a function of the test makes at each sample.
class FunctionSource : public FixedSource
{
public:
    // The base class gets an invalid value because data() below never reads it. Inside the
    // initializer std::move(make) means the parameter, which hides the member of the same name.
    FunctionSource(const QString &id, std::function<QVariant()> make)
        : FixedSource(id, Provider::DetailedUsageStatistics, QVariant())
        , make(std::move(make))
    {}

    // Nothing is cached: each sample runs the function again, so its side effects count samples.
    QVariant data() override { return make(); }

private:
    std::function<QVariant()> make;
};

// The selection rule is a private slot: reach it by name, as the submission does through
// its own pointer.
bool select(Provider *provider, const SurveyInfo &survey)
{
    bool selected = false;
    // The argument type is spelled with its namespace because the lookup by name compares type
    // names as text. The provider lives in the calling thread, so the call is direct and the
    // return value is filled in before invokeMethod() returns.
    const bool invoked = QMetaObject::invokeMethod(provider, "selectSurvey", Q_RETURN_ARG(bool, selected),
                                                   Q_ARG(Vantora::SurveyInfo, survey));
    // Returning false here would look like a refused survey and let every test that expects a
    // refusal pass.
    if (!invoked)
        qFatal("selectSurvey cannot be invoked by name");
    return selected;
}

//! The product settings as the provider opens them: organization domain and "Mirelo." + product.
QVariant productSetting(const QString &key, const QString &product = MireloTest::testProductId)
{
    // Each product has a store of its own, so passing another identifier reads what that other
    // product has saved.
    return QSettings(QStringLiteral("example.org"), QStringLiteral("Mirelo.") + product)
        .value(QStringLiteral("Mirelo/") + key);
}

QVariant globalSetting(const QString &key)
{
    // This store has a fixed name without a product in it, which is how one product's last survey
    // time becomes visible to the others.
    return QSettings(QStringLiteral("Nordra"), QStringLiteral("Mirelo")).value(QStringLiteral("Mirelo/") + key);
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot without that ending.
class tst_Surveys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row. Without it a completion stored by one
    // row would hold back the surveys of the next.
    void init() { MireloTest::startFresh(); }

    void selection_data()
    {
        // Raw JSON rather than a SurveyInfo, so that rows can leave out a key or give it the wrong
        // type.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("interval");
        // Days before the fake clock's present; -1 stores no last survey, while 0 stores one taken
        // just now.
        QTest::addColumn<int>("lastSurveyDaysAgo");
        QTest::addColumn<QStringList>("completed");
        QTest::addColumn<bool>("selected");
        // Tells apart two kinds of refusal: false means the source usageTime was never asked, true
        // that it was asked exactly once.
        QTest::addColumn<bool>("targetEvaluated");
        // The text expected after "Target expression rejected: "; empty when no such warning is
        // expected.
        QTest::addColumn<QString>("rejection");

        const QByteArray untargeted = offerJson(surveyA, QString());
        // Holds in selection(), where usageTime.value is 7200.
        const QByteArray matching = offerJson(surveyA, QStringLiteral("usageTime.value > 3600"));
        const int none = -1;
        const QStringList nothing;
        // Fixes the order of the columns in one place, which must stay that of the addColumn()
        // calls above.
        const auto row = [](const char *name, const QByteArray &json, bool enabled, int interval, int daysAgo,
                            const QStringList &completed, bool selected, bool evaluated, const char *rejection = "") {
            QTest::addRow("%s", name) << json << enabled << interval << daysAgo << completed << selected << evaluated
                                      << QString::fromLatin1(rejection);
        };

        row("no target", untargeted, true, 0, none, nothing, true, false);
        row("matching target", matching, true, 0, none, nothing, true, true);
        // 7200 is not above 9000, so the source is asked and the survey still refused.
        row("target not met", offerJson(surveyA, QStringLiteral("usageTime.value > 9000")), true, 0, none, nothing,
            false, true);
        // An unknown source makes the target fail even with !=, where a missing value might be
        // thought to differ from 1.
        row("target naming no source", offerJson(surveyA, QStringLiteral("nosuch.value != 1")), true, 0, none, nothing,
            false, false);
        row("target that does not parse", offerJson(surveyA, QStringLiteral("usageTime.value >")), true, 0, none,
            nothing, false, false, "syntax error");
        // 12000 parentheses and the 22 characters after them make 12022 bytes, below the length
        // limit of 16384, so it is the nesting that gets this target refused.
        row("target nested too deep",
            offerJson(surveyA, QString(12000, QLatin1Char('(')) + QStringLiteral("usageTime.value > 3600")), true, 0,
            none, nothing, false, false, "memory exhausted");
        // Each repeated piece is 26 bytes and the ending 6: 629 * 26 + 6 = 16360, while one more
        // piece would give 16386 and pass the limit of 16384. The source is named 629 times and
        // still asked once.
        row("target at the length limit",
            offerJson(surveyA, QStringLiteral("usageTime.value > 3600 && ").repeated(629) + QStringLiteral("1 == 1")),
            true, 0, none, nothing, true, true);
        // 631 * 26 + 6 = 16412 bytes. Every comparison in it would hold, so only the length can
        // refuse it.
        row("target over the length limit",
            offerJson(surveyA, QStringLiteral("usageTime.value > 3600 && ").repeated(631) + QStringLiteral("1 == 1")),
            true, 0, none, nothing, false, false, "longer than 16384 bytes");
        // Written by hand because offerJson() can only make string values. The number is read as
        // an absent target, so the survey is selected without a look at the source.
        row("target of the wrong type means none",
            "{\"uuid\": \"" + surveyA.toLatin1() + "\", \"url\": \"" + surveyUrl.toLatin1() + "\", \"target\": 17}",
            true, 0, none, nothing, true, false);

        // The target would match; a disabled provider refuses before evaluating it.
        row("kill switch", matching, false, 0, none, nothing, false, false);
        row("no uuid", "{\"url\": \"" + surveyUrl.toLatin1() + "\"}", true, 0, none, nothing, false, false);
        row("uuid that is no UUID", offerJson(QStringLiteral("survey-1"), QString()), true, 0, none, nothing, false,
            false);
        // The braces are optional on input: the text parses to the same UUID as surveyA.
        row("uuid without braces", offerJson(QStringLiteral("6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e"), QString()), true,
            0, none, nothing, true, false);
        // The target 1 == 1 would hold, so the missing url alone causes the refusal.
        row("no url", "{\"uuid\": \"" + surveyA.toLatin1() + "\", \"target\": \"1 == 1\"}", true, 0, none, nothing,
            false, false);
        row("uuid of the wrong type", "{\"uuid\": 5, \"url\": \"" + surveyUrl.toLatin1() + "\"}", true, 0, none,
            nothing, false, false);

        // surveyA comes second in the stored list, so the whole list has to be searched, not just
        // its first entry.
        row("completed", matching, true, 0, none, {surveyB, surveyA}, false, false);
        // Stored entries are compared as text, letter case included. The upper-case entry does not
        // match the lower-case form of the offer's UUID, so the survey is offered.
        row("completed in other letter case", matching, true, 0, none, {surveyA.toUpper()}, true, true);

        row("within the survey interval", matching, true, 90, 30, nothing, false, false);
        // The bound is inclusive: with an interval of 90, day 90 is already allowed, while day 30
        // above is not.
        row("at the survey interval", matching, true, 90, 90, nothing, true, true);
        row("past the survey interval", matching, true, 90, 91, nothing, true, true);
        // A survey taken this very moment does not count when the interval is 0.
        row("interval 0 ignores the last survey", matching, true, 0, 0, nothing, true, true);
        row("no last survey", matching, true, 90, none, nothing, true, true);
    }

    // Sets up the stored state, then the provider, then makes one selection and compares the
    // return value, the signal and the number of samples.
    void selection()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, enabled);
        QFETCH(int, interval);
        QFETCH(int, lastSurveyDaysAgo);
        QFETCH(QStringList, completed);
        QFETCH(bool, selected);
        QFETCH(bool, targetEvaluated);
        QFETCH(QString, rejection);

        // Has to be registered before the selection runs. Qt Test also fails the test if the
        // message never comes, so this checks the reason for the refusal too.
        if (!rejection.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Target expression rejected: ") + rejection));
        FakeClock clock;
        // Stored before the provider exists, so that the provider finds the values whenever it
        // loads them.
        if (lastSurveyDaysAgo >= 0)
            MireloTest::setProductValue(QStringLiteral("LastSurvey"), clock.now().addDays(-lastSurveyDaysAgo));
        if (!completed.isEmpty())
            MireloTest::setProductValue(QStringLiteral("CompletedSurveys"), completed);
        Provider provider;
        // The pointer is kept to read dataCalls after the selection.
        auto usageTime =
            new FixedSource(QStringLiteral("usageTime"), Provider::DetailedUsageStatistics, valueMap(7200));
        provider.addDataSource(usageTime);
        provider.setSurveyInterval(interval);
        provider.setEnabled(enabled);
        QSignalSpy announced(&provider, &Provider::surveyAvailable);

        const SurveyInfo survey = SurveyInfo::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(select(&provider, survey), selected);
        // The return value and the signal must agree: a refusal is silent, an acceptance announces
        // exactly once.
        QCOMPARE(announced.size(), selected ? 1 : 0);
        if (selected) {
            const auto announcedSurvey = announced.at(0).at(0).value<SurveyInfo>();
            // Compared as UUIDs, so the row without braces passes as well.
            QCOMPARE(announcedSurvey.uuid(), survey.uuid());
            QCOMPARE(announcedSurvey.target(), survey.target());
        }
        // Completed surveys, the interval and invalid offers are settled before any source is
        // sampled, which may be costly.
        QCOMPARE(usageTime->dataCalls, targetEvaluated ? 1 : 0);
    }

    void selectionLog_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("messages");

        // QUrl("...") is how QDebug prints a URL; %1 takes the target as it was received.
        const QString got = QStringLiteral("got survey: QUrl(\"https://survey.example.com/s\") \"%1\"");
        const QString picked = QStringLiteral("picked survey: QUrl(\"https://survey.example.com/s\")");
        QTest::addRow("picked") << QStringLiteral("usageTime.value > 1")
                                << QStringList{got.arg(QLatin1String("usageTime.value > 1")), picked};
        // An empty target still shows in the log, as a pair of empty quotes.
        QTest::addRow("untargeted") << QString() << QStringList{got.arg(QString()), picked};
        // A bare value without a comparison is not a complete expression.
        QTest::addRow("parse failure") << QStringLiteral("usageTime.value")
                                       << QStringList{got.arg(QLatin1String("usageTime.value")),
                                                      QStringLiteral("failed to parse target expression")};
        // 7200 < 1 is false, which leaves only the "got survey" line and no "picked survey".
        QTest::addRow("target not met") << QStringLiteral("usageTime.value < 1")
                                        << QStringList{got.arg(QLatin1String("usageTime.value < 1"))};
    }

    void selectionLog()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, messages);

        Provider provider;
        provider.addDataSource(
            new FixedSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics, valueMap(7200)));
        provider.setSurveyInterval(0);
        // The expected lines are debug output. With the category off they would not appear, and
        // each unmet ignoreMessage() would fail the test.
        QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo.debug=true"));
        for (const QString &message : messages)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        // A parse failure gives two messages: this warning with the reason, and the debug line
        // already listed in the row.
        if (messages.contains(QStringLiteral("failed to parse target expression")))
            QTest::ignoreMessage(QtWarningMsg, "Target expression rejected: syntax error");
        select(&provider, offer(target));
        // The filter rules apply to the whole process, so they are reset for the tests that
        // follow.
        QLoggingCategory::setFilterRules(QString());
    }

    // Targets see every registered source, whatever the report would include.
    void targetsSeeEverySource_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<Provider::TelemetryMode>("sourceMode");
        QTest::addColumn<QString>("description");

        // The plain case for comparison. Each later row changes one property that would keep the
        // source out of a report.
        QTest::addRow("reported") << true << Provider::BasicSystemInformation << QStringLiteral("d");
        QTest::addRow("inactive") << false << Provider::BasicSystemInformation << QStringLiteral("d");
        // The provider is set to BasicSystemInformation, below the mode this source asks for.
        QTest::addRow("above the telemetry mode") << true << Provider::DetailedUsageStatistics << QStringLiteral("d");
        QTest::addRow("without description") << true << Provider::BasicSystemInformation << QString();
    }

    void targetsSeeEverySource()
    {
        QFETCH(bool, active);
        QFETCH(Provider::TelemetryMode, sourceMode);
        QFETCH(QString, description);

        Provider provider;
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.setSurveyInterval(0);
        auto source = new FixedSource(QStringLiteral("hidden"), sourceMode, valueMap(1), description);
        source->setActive(active);
        provider.addDataSource(source);

        // Selecting the survey proves that the target read the value 1: a source it could not see
        // would make the comparison fail.
        QVERIFY(select(&provider, offer(QStringLiteral("hidden.value == 1"))));
        QCOMPARE(ProviderPrivate::get(&provider)->sourceValue(QStringLiteral("hidden")), QVariant(valueMap(1)));
    }

    void sourceValue()
    {
        Provider provider;
        // Two sources share an id and a third differs only in case, to show which one a lookup
        // finds.
        auto first = new FixedSource(QStringLiteral("twice"), Provider::BasicSystemInformation, valueMap(1));
        auto second = new FixedSource(QStringLiteral("twice"), Provider::BasicSystemInformation, valueMap(2));
        provider.addDataSource(first);
        provider.addDataSource(second);
        provider.addDataSource(new FixedSource(QStringLiteral("Twice"), Provider::BasicSystemInformation, valueMap(3)));
        const ProviderPrivate *d = ProviderPrivate::get(&provider);

        // The source registered first wins, and ids are case-sensitive.
        QCOMPARE(d->sourceValue(QStringLiteral("twice")), QVariant(valueMap(1)));
        QCOMPARE(d->sourceValue(QStringLiteral("Twice")), QVariant(valueMap(3)));
        // An unknown id and an empty one both give an invalid QVariant, not an error.
        QCOMPARE(d->sourceValue(QStringLiteral("nosuch")), QVariant());
        QCOMPARE(d->sourceValue(QString()), QVariant());
        // Only the first lookup sampled this source, and the second one with the same id was never
        // asked.
        QCOMPARE(first->dataCalls, 1);
        QCOMPARE(second->dataCalls, 0);
    }

    // One check asks each source once; the next check asks again and sees new values.
    void freshValuesForEachCheck()
    {
        Provider provider;
        provider.setSurveyInterval(0);
        auto usageTime = new FixedSource(QStringLiteral("usageTime"), Provider::BasicUsageStatistics, valueMap(7200));
        auto screens = new FixedSource(QStringLiteral("screens"), Provider::BasicSystemInformation,
                                       QVariantList{QVariantMap{{QStringLiteral("dpi"), 320}}});
        provider.addDataSource(usageTime);
        provider.addDataSource(screens);
        // Names each source twice. With 7200, 320 dpi and one screen all four parts hold, so the
        // evaluation runs to its end and reaches every mention.
        const SurveyInfo survey = offer(QStringLiteral(
            "usageTime.value > 3600 && screens[0].dpi >= 300 && usageTime.value < 9000 && screens.size == 1"));

        QVERIFY(select(&provider, survey));
        // One sample each despite two mentions: a value is kept for the length of one check, so
        // all parts of a target see the same state.
        QCOMPARE(usageTime->dataCalls, 1);
        QCOMPARE(screens->dataCalls, 1);
        // A selected survey is not remembered as offered.
        QVERIFY(select(&provider, survey));
        QCOMPARE(usageTime->dataCalls, 2);
        // 100 > 3600 fails at the first part, and && stops there. That is why screens stays at two
        // samples below while usageTime goes to three.
        usageTime->value = valueMap(100);
        QVERIFY(!select(&provider, survey));
        QCOMPARE(usageTime->dataCalls, 3);
        QCOMPARE(screens->dataCalls, 2);
    }

    void surveyCompleted()
    {
        FakeClock clock;
        Provider provider;
        provider.setSurveyInterval(90);
        // The spies come after setSurveyInterval(), so its change is not counted against the
        // completion.
        QSignalSpy announced(&provider, &Provider::surveyAvailable);
        QSignalSpy settingsChanged(&provider, &Provider::providerSettingsChanged);
        QSignalSpy intervalChanged(&provider, &Provider::surveyIntervalChanged);

        provider.surveyCompleted(offer(QString(), surveyA));
        // Lets pending writes finish before the settings are read through separate QSettings
        // objects.
        MireloTest::settle(&provider);
        QCOMPARE(productSetting(QStringLiteral("LastSurvey")).toDateTime(), clock.now());
        QCOMPARE(productSetting(QStringLiteral("CompletedSurveys")).toStringList(), QStringList{surveyA});
        QCOMPARE(globalSetting(QStringLiteral("LastSurvey")).toDateTime(), clock.now());

        // No check for duplicates or validity.
        clock.advance(1000);
        provider.surveyCompleted(offer(QString(), surveyA));
        // A default SurveyInfo has a null UUID, which is stored as the all-zero text expected
        // below.
        provider.surveyCompleted(SurveyInfo());
        MireloTest::settle(&provider);
        QCOMPARE(productSetting(QStringLiteral("CompletedSurveys")).toStringList(),
                 (QStringList{surveyA, surveyA, QStringLiteral("{00000000-0000-0000-0000-000000000000}")}));
        // The second completion moves the time forward in both stores, although its survey was
        // already listed.
        QCOMPARE(productSetting(QStringLiteral("LastSurvey")).toDateTime(), clock.now());
        QCOMPARE(globalSetting(QStringLiteral("LastSurvey")).toDateTime(), clock.now());
        // Recording a completion announces no survey and reports no changed setting.
        QCOMPARE(announced.size(), 0);
        QCOMPARE(settingsChanged.size(), 0);
        QCOMPARE(intervalChanged.size(), 0);

        // The completion holds back every survey for the interval, and this one for good.
        QVERIFY(!select(&provider, offer(QString(), surveyB)));
        // 90 days are 7776000000 ms, more than a 32-bit int holds, so the product is computed as
        // long long.
        clock.advance(90LL * 24 * 3600 * 1000);
        // Exactly 90 days have passed, which is enough. surveyA is still refused on the next line
        // because it is in the completed list, whatever the time.
        QVERIFY(select(&provider, offer(QString(), surveyB)));
        QVERIFY(!select(&provider, offer(QString(), surveyA)));
    }

    void completionOutlivesTheProvider()
    {
        FakeClock clock;
        {
            // The inner scope destroys the provider right after the completion, without settling
            // it, so destruction itself must not lose the write.
            Provider provider;
            provider.surveyCompleted(offer(QString(), surveyA));
        }
        Provider provider;
        // With the interval out of play, only the stored list of completed surveys can refuse
        // surveyA.
        provider.setSurveyInterval(0);
        QVERIFY(!select(&provider, offer(QString(), surveyA)));
        QVERIFY(select(&provider, offer(QString(), surveyB)));
    }

    // The global time of the last survey reaches other products when they load.
    void completionHoldsBackOtherProducts()
    {
        FakeClock clock;
        Provider first;
        first.surveyCompleted(offer(QString(), surveyA));
        // Another provider in this process reads the stores once the first has written them.
        MireloTest::settle(&first);

        clock.advance(30LL * 24 * 3600 * 1000);
        Provider other;
        // Set before the interval, so that the provider already stands for the other product when
        // its settings are made.
        other.setProductIdentifier(QStringLiteral("org.example.other"));
        other.setSurveyInterval(90);
        // This product has taken no survey and surveyB was never completed. The 30 days since the
        // first product's survey, read from the global store, hold it back.
        QVERIFY(!select(&other, offer(QString(), surveyB)));
        // 30 + 61 = 91 days, past the interval of 90.
        clock.advance(61LL * 24 * 3600 * 1000);
        QVERIFY(select(&other, offer(QString(), surveyB)));
        // Only the time is shared between products; the list of completed surveys stays with the
        // product that took them.
        QCOMPARE(productSetting(QStringLiteral("CompletedSurveys"), QStringLiteral("org.example.other")), QVariant());
    }

    // The answer to a submission: the first offer whose target holds is the only one announced.
    void targetedOffersInAnAnswer()
    {
        MireloTest::ScriptedServer server;
        // The first target does not parse, the second holds with 7200, and the third would hold
        // too but comes after a match. One bad offer must not stop the search.
        const QByteArray answer = "{\"surveys\": [" + offerJson(surveyA, QStringLiteral("usageTime.value >")) + ','
                                  + offerJson(surveyB, QStringLiteral("usageTime.value > 3600")) + ','
                                  + offerJson(surveyC, QStringLiteral("1 == 1")) + "]}";
        // Only a POST is answered with surveys; any other request gets a plain success.
        server.setScript([answer](const MireloTest::RecordedRequest &request, int) {
            return request.method == "POST" ? MireloTest::ScriptedResponse::json(answer)
                                            : MireloTest::ScriptedResponse::ok();
        });
        Provider provider;
        provider.addDataSource(
            new FixedSource(QStringLiteral("usageTime"), Provider::DetailedUsageStatistics, valueMap(7200)));
        // Connected before the settings below, which start the submission without a call to
        // submit().
        QSignalSpy announced(&provider, &Provider::surveyAvailable);
        QTest::ignoreMessage(QtWarningMsg, "Target expression rejected: syntax error");
        provider.setFeedbackServer(server.url());
        provider.setTelemetryMode(Provider::BasicSystemInformation);
        provider.setSurveyInterval(0);
        provider.setSubmissionInterval(7);

        // The report is the second request, whose body is examined at the end.
        QTRY_COMPARE(server.requests().size(), 2);
        QTRY_COMPARE(announced.size(), 1);
        QCOMPARE(announced.at(0).at(0).value<SurveyInfo>().uuid(), QUuid::fromString(surveyB));
        // The target of the offer was not sent: the source is above the telemetry mode.
        QVERIFY(!server.requests().at(1).body.contains("usageTime"));
    }

    // An answer may hold a great many offers: they are examined a slice of a few
    // milliseconds per pass of the event loop, and the first match still ends the search.
    void manyOffersTakeSeveralPasses()
    {
        FakeClock clock;
        int passes = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&passes] { ++passes; });
        // A timer of 0 ms fires once per pass of the event loop, so passes numbers the passes.
        ticker.start(0);
        // Each evaluation of a target takes 30 ms by the clock, and notes the pass it is in.
        std::vector<int> evaluatedInPass;
        // The function refers to clock, passes and evaluatedInPass, all declared before the
        // provider and so destroyed after it.
        auto *slow = new FunctionSource(QStringLiteral("slow"), [&] {
            // 30 ms is more than a whole slice, so a single evaluation uses up its pass and the
            // next offer has to wait for another.
            clock.advance(30);
            evaluatedInPass.push_back(passes);
            return valueMap(1);
        });
        QByteArray offers;
        std::vector<QUuid> uuids;
        for (int i = 0; i < 5; ++i) {
            uuids.push_back(QUuid::createUuid());
            // The source always gives 1, so the first four offers fail and the fifth matches.
            const QString target = i < 4 ? QStringLiteral("slow.value == 2") : QStringLiteral("slow.value == 1");
            offers += (i ? "," : "") + offerJson(uuids.back().toString(), target);
        }
        MireloTest::ScriptedServer server;
        server.setScript([answer = "{\"surveys\": [" + offers + "]}"](const MireloTest::RecordedRequest &request, int) {
            return request.method == "POST" ? MireloTest::ScriptedResponse::json(answer)
                                            : MireloTest::ScriptedResponse::ok();
        });
        Provider provider;
        provider.addDataSource(slow);
        QSignalSpy announced(&provider, &Provider::surveyAvailable);
        provider.setFeedbackServer(server.url());
        provider.setSurveyInterval(0);
        provider.submit();

        QTRY_COMPARE(announced.size(), 1);
        // The match is the last offer, so the search must have carried on over all the passes
        // before it.
        QCOMPARE(announced.at(0).at(0).value<SurveyInfo>().uuid(), uuids.back());
        // Five samples for five offers: none was examined twice when the search resumed.
        QCOMPARE(evaluatedInPass.size(), size_t(5));
        // Strictly increasing pass numbers mean that the event loop ran between any two
        // evaluations.
        for (size_t i = 1; i < evaluatedInPass.size(); ++i)
            QVERIFY2(evaluatedInPass[i] > evaluatedInPass[i - 1], "two offers examined in one pass");
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header.
MIRELO_TEST_MAIN(tst_Surveys)
#include "tst_surveys.moc"
