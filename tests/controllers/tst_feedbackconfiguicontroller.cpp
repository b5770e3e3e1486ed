// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "testenvironment.h"

#include <MireloCore/feedbackconfiguicontroller.h>
#include <MireloCore/provider.h>

#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

using Vantora::FeedbackConfigUiController;
using Vantora::Provider;
using Modes = QList<Provider::TelemetryMode>;

// Runs data-driven Qt Test checks on how FeedbackConfigUiController turns a provider's data
// sources into a list of telemetry modes, maps between modes and list indexes, and words the texts
// for modes and surveys. A slot ending in _data declares typed columns and rows, and the slot of
// the same name without the suffix fetches one row at a time and compares. The helpers below build
// sources, fill a provider and read the offered list back. Tests create their own controller, and
// the order of calls matters in many of them, because the list depends on what the provider held
// when it was set. The metatype declared here lets a mode travel as a column value.
Q_DECLARE_METATYPE(Provider::TelemetryMode)

namespace {

// A source reported from \a mode on, described as \a description.
MireloTest::FixedSource *source(const QString &id, Provider::TelemetryMode mode, const QString &description = QString())
{
    // Only a null description is replaced, for example by "About source1"; an empty one is passed
    // on as it is, because the test is isNull and not isEmpty.
    return new MireloTest::FixedSource(id, mode, QVariantMap{{QStringLiteral("value"), 1}},
                                       description.isNull() ? QStringLiteral("About ") + id : description);
}

// Numbering starts again at "source1" on each call, so a second call for the same provider repeats
// an id. settingTheProvider() does that and still expects the modes of both sources to be offered.
void addSources(Provider *provider, const Modes &modes)
{
    int n = 0;
    for (Provider::TelemetryMode mode : modes)
        provider->addDataSource(source(QStringLiteral("source%1").arg(++n), mode));
}

// \a text with the application name in place of its "%1", if it has one.
QString named(const QString &text, const QString &application)
{
    // QString::arg() prints a warning when the text has no place marker, and "Don't share
    // anything" has none, so such texts are returned without calling it.
    return text.contains(QLatin1String("%1")) ? text.arg(application) : text;
}

// Reads the list through the public index functions, in index order. The test slot of the same
// name hides this function inside the class, so callers there must write ::offeredModes.
Modes offeredModes(const FeedbackConfigUiController &controller)
{
    Modes modes;
    for (int i = 0; i < controller.telemetryModeCount(); ++i)
        modes.push_back(controller.telemetryIndexToMode(i));
    return modes;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. State that belongs to the
// process, such as the display name set in applicationName(), therefore carries over to the slots
// after it.
class tst_FeedbackConfigUiController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so that rows do
    // not depend on what an earlier one stored.
    void init() { MireloTest::TestEnvironment::clearStorage(); }

    void offeredModes_data()
    {
        QTest::addColumn<Modes>("sourceModes");
        QTest::addColumn<Modes>("offered");
        // A provider without sources still offers one entry, NoTelemetry, which is different from
        // having no provider at all.
        QTest::addRow("no sources") << Modes{} << Modes{Provider::NoTelemetry};
        // Two sources share a mode and come out of order: the expected list names each mode once,
        // sorted upwards, with NoTelemetry put in front. Three sources thus give three entries, of
        // which only two stem from sources.
        QTest::addRow("basic system and detailed usage")
            << Modes{Provider::DetailedUsageStatistics, Provider::BasicSystemInformation,
                     Provider::DetailedUsageStatistics}
            << Modes{Provider::NoTelemetry, Provider::BasicSystemInformation, Provider::DetailedUsageStatistics};
        // The sources are deliberately shuffled, so this row fixes the full ascending order: no
        // telemetry, basic system, basic usage, detailed system, detailed usage.
        QTest::addRow("every mode") << Modes{Provider::DetailedSystemInformation, Provider::BasicUsageStatistics,
                                             Provider::DetailedUsageStatistics, Provider::BasicSystemInformation}
                                    << Modes{Provider::NoTelemetry, Provider::BasicSystemInformation,
                                             Provider::BasicUsageStatistics, Provider::DetailedSystemInformation,
                                             Provider::DetailedUsageStatistics};
    }
    void offeredModes()
    {
        QFETCH(Modes, sourceModes);
        QFETCH(Modes, offered);
        Provider provider;
        addSources(&provider, sourceModes);

        FeedbackConfigUiController controller;
        // Before a provider is set the list is empty, without even NoTelemetry in it.
        QCOMPARE(controller.telemetryModeCount(), 0);
        controller.setFeedbackProvider(&provider);

        QCOMPARE(controller.telemetryModeCount(), offered.size());
        QCOMPARE(::offeredModes(controller), offered);
        // An index on either side of the list, here -1 and the list's size, falls back to
        // NoTelemetry, so a bad index can't select a mode that sends data.
        QCOMPARE(controller.telemetryIndexToMode(-1), Provider::NoTelemetry);
        QCOMPARE(controller.telemetryIndexToMode(int(offered.size())), Provider::NoTelemetry);
        // For offered modes the two mappings must be exact inverses of each other.
        for (int i = 0; i < offered.size(); ++i)
            QCOMPARE(controller.telemetryModeToIndex(offered.at(i)), i);
    }

    // The rows assume the list that modeToIndex() sets up: NoTelemetry at 0,
    // BasicSystemInformation at 1 and DetailedUsageStatistics at 2. A mode that is not offered
    // maps to the next higher offered one.
    void modeToIndex_data()
    {
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<int>("index");
        QTest::addRow("offered lowest") << Provider::NoTelemetry << 0;
        QTest::addRow("offered") << Provider::BasicSystemInformation << 1;
        // BasicUsageStatistics lies between indexes 1 and 2 and is rounded up to 2, not down to 1.
        QTest::addRow("between offered modes") << Provider::BasicUsageStatistics << 2;
        QTest::addRow("just below the highest") << Provider::DetailedSystemInformation << 2;
        QTest::addRow("offered highest") << Provider::DetailedUsageStatistics << 2;
        // Rounding up also holds at the low end: a value just above NoTelemetry gives the first
        // real mode, not index 0.
        QTest::addRow("below the first above none") << Provider::TelemetryMode(1) << 1;
        // Nothing offered is as high as this value, so there is no mode to round up to and the
        // result is 0, no telemetry, rather than the last index.
        QTest::addRow("above every mode") << Provider::TelemetryMode(99) << 0;
    }
    void modeToIndex()
    {
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(int, index);
        Provider provider;
        addSources(&provider, {Provider::BasicSystemInformation, Provider::DetailedUsageStatistics});
        FeedbackConfigUiController controller;
        // Without a provider the list is empty and each row's mode maps to 0, including those that
        // get 1 or 2 once the provider is set.
        QCOMPARE(controller.telemetryModeToIndex(mode), 0);
        controller.setFeedbackProvider(&provider);
        QCOMPARE(controller.telemetryModeToIndex(mode), index);
    }

    void settingTheProvider()
    {
        Provider provider;
        addSources(&provider, {Provider::BasicUsageStatistics});
        FeedbackConfigUiController controller;
        QSignalSpy changed(&controller, &FeedbackConfigUiController::providerChanged);

        controller.setFeedbackProvider(&provider);
        // Setting the same pointer again counts as no change, which is why one signal is expected
        // after two calls.
        controller.setFeedbackProvider(&provider);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.feedbackProvider(), &provider);

        // The list is computed when the provider is set, not when sources come later.
        addSources(&provider, {Provider::DetailedUsageStatistics});
        QCOMPARE(::offeredModes(controller), (Modes{Provider::NoTelemetry, Provider::BasicUsageStatistics}));
        // A detour over another provider is needed to have the list computed anew, since setting
        // the current provider again has no effect.
        Provider other;
        controller.setFeedbackProvider(&other);
        controller.setFeedbackProvider(&provider);
        QCOMPARE(::offeredModes(controller),
                 (Modes{Provider::NoTelemetry, Provider::BasicUsageStatistics, Provider::DetailedUsageStatistics}));
        // One signal from the first assignment, one for switching to the other provider and one
        // for switching back make three.
        QCOMPARE(changed.count(), 3);
    }

    void nullProvider()
    {
        Provider provider;
        addSources(&provider, {Provider::BasicSystemInformation});
        FeedbackConfigUiController controller;
        controller.setFeedbackProvider(&provider);
        // The spy is created after the first assignment, so the count of 1 below belongs to the
        // null assignment alone.
        QSignalSpy changed(&controller, &FeedbackConfigUiController::providerChanged);

        controller.setFeedbackProvider(nullptr);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.feedbackProvider(), nullptr);
        QCOMPARE(controller.telemetryModeCount(), 0);
        // Index 0 is already out of range in an empty list, and the fallback to NoTelemetry makes
        // the mode and its name, "Disabled", usable all the same.
        QCOMPARE(controller.telemetryIndexToMode(0), Provider::NoTelemetry);
        QCOMPARE(controller.telemetryModeToIndex(Provider::BasicSystemInformation), 0);
        // Index 1 stood for BasicSystemInformation a moment ago. After the null assignment its
        // details are a null string, not an empty HTML list.
        QVERIFY(controller.telemetryModeDetails(1).isNull());
        QCOMPARE(controller.telemetryModeName(0), QStringLiteral("Disabled"));
    }

    // The inner block ends the provider's life while the controller lives on, so the controller
    // must notice the destruction and not keep a dangling pointer.
    void destroyedProvider()
    {
        FeedbackConfigUiController controller;
        {
            Provider provider;
            addSources(&provider, {Provider::BasicSystemInformation});
            controller.setFeedbackProvider(&provider);
        }
        QCOMPARE(controller.feedbackProvider(), nullptr);
        // Index 1 gives an empty list element here, whereas after setting a null provider it gives
        // a null string.
        QCOMPARE(controller.telemetryModeDetails(1), QStringLiteral("<ul></ul>"));
    }

    // The sources in details() cover all four modes above NoTelemetry, so valid indexes run from 0
    // to 4 and 5 is the first one past the end. Details are cumulative: a mode lists its own
    // sources after those of the lower modes.
    void details_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("details");
        QTest::addRow("no telemetry") << 0 << QString();
        QTest::addRow("below the list") << -1 << QString();
        QTest::addRow("past the list") << 5 << QString();
        // Both sources have this mode, and "Version" comes first because it is registered before
        // "Platform".
        QTest::addRow("basic system information")
            << 1 << QStringLiteral("<ul><li>Version of b < c</li><li>Platform</li></ul>");
        QTest::addRow("basic usage statistics")
            << 2 << QStringLiteral("<ul><li>Version of b < c</li><li>Platform</li><li>Start count</li></ul>");
        // Mode comes before registration order: "Feature use" is registered first of all but
        // listed last, since its mode is the highest.
        QTest::addRow("every source, by mode, in registration order within a mode")
            << 4
            << QStringLiteral("<ul><li>Version of b < c</li><li>Platform</li><li>Start count</li>"
                              "<li>Screens</li><li>Feature use</li></ul>");
    }
    void details()
    {
        QFETCH(int, index);
        QFETCH(QString, details);
        Provider provider;
        provider.addDataSource(
            source(QStringLiteral("features"), Provider::DetailedUsageStatistics, QStringLiteral("Feature use")));
        provider.addDataSource(
            source(QStringLiteral("version"), Provider::BasicSystemInformation, QStringLiteral("Version of b < c")));
        provider.addDataSource(
            source(QStringLiteral("screens"), Provider::DetailedSystemInformation, QStringLiteral("Screens")));
        provider.addDataSource(
            source(QStringLiteral("starts"), Provider::BasicUsageStatistics, QStringLiteral("Start count")));
        provider.addDataSource(
            source(QStringLiteral("platform"), Provider::BasicSystemInformation, QStringLiteral("Platform")));
        provider.addDataSource(source(QStringLiteral("silent"), Provider::BasicSystemInformation, QStringLiteral("")));
        FeedbackConfigUiController controller;
        controller.setFeedbackProvider(&provider);
        QCOMPARE(controller.telemetryModeDetails(index), details);
    }

    // Sources registered after the provider was set are listed under the lowest offered
    // mode that sends them, and under none when no offered mode does.
    void detailsOfLaterSources()
    {
        Provider provider;
        provider.addDataSource(
            source(QStringLiteral("basic"), Provider::BasicSystemInformation, QStringLiteral("Basic")));
        provider.addDataSource(
            source(QStringLiteral("usage"), Provider::BasicUsageStatistics, QStringLiteral("Usage")));
        FeedbackConfigUiController controller;
        controller.setFeedbackProvider(&provider);
        provider.addDataSource(
            source(QStringLiteral("system"), Provider::BasicUsageStatistics, QStringLiteral("System")));
        // The list was fixed as NoTelemetry, BasicSystemInformation and BasicUsageStatistics when
        // the provider was set. This mode is above all of them, so the source shows up in neither
        // of the details below, while "System" fits under index 2.
        provider.addDataSource(
            source(QStringLiteral("detail"), Provider::DetailedUsageStatistics, QStringLiteral("Detail")));
        QCOMPARE(controller.telemetryModeDetails(1), QStringLiteral("<ul><li>Basic</li></ul>"));
        QCOMPARE(controller.telemetryModeDetails(2),
                 QStringLiteral("<ul><li>Basic</li><li>Usage</li><li>System</li></ul>"));
    }

    // The "%1" in namedDescription is a marker that texts() fills with an application name. The
    // anonymous text has its own column and is what a controller without a name must answer.
    void texts_data()
    {
        QTest::addColumn<Provider::TelemetryMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("namedDescription");
        QTest::addColumn<QString>("anonymousDescription");
        QTest::addRow("no telemetry") << Provider::NoTelemetry << QStringLiteral("Disabled")
                                      << QStringLiteral("Don't share anything")
                                      << QStringLiteral("Don't share anything");
        QTest::addRow("basic system information")
            << Provider::BasicSystemInformation << QStringLiteral("Basic system information")
            << QStringLiteral("Share basic system information such as the version of %1 and the operating system")
            << QStringLiteral(
                   "Share basic system information such as the version of the application and the operating system");
        QTest::addRow("basic usage statistics")
            << Provider::BasicUsageStatistics << QStringLiteral("Basic system information and usage statistics")
            << QStringLiteral("Share basic system information and basic statistics on how often you use %1")
            << QStringLiteral(
                   "Share basic system information and basic statistics on how often you use the application");
        QTest::addRow("detailed system information")
            << Provider::DetailedSystemInformation
            << QStringLiteral("Detailed system information and basic usage statistics")
            << QStringLiteral("Share basic statistics on how often you use %1, as well as more detailed information "
                              "about your system")
            << QStringLiteral("Share basic statistics on how often you use the application, as well as more detailed "
                              "information about your system");
        QTest::addRow("detailed usage statistics")
            << Provider::DetailedUsageStatistics << QStringLiteral("Detailed system information and usage statistics")
            << QStringLiteral(
                   "Share detailed system information and statistics on how often individual features of %1 are used.")
            << QStringLiteral("Share detailed system information and statistics on how often individual features of "
                              "the application are used.");
        // A value that is no mode gets null strings for its name and its description, not the
        // "Disabled" texts that an index out of range gets.
        QTest::addRow("not a mode") << Provider::TelemetryMode(17) << QString() << QString() << QString();
    }
    void texts()
    {
        QFETCH(Provider::TelemetryMode, mode);
        QFETCH(QString, name);
        QFETCH(QString, namedDescription);
        QFETCH(QString, anonymousDescription);
        FeedbackConfigUiController controller;

        // A new controller takes its name from the application's display name, so the name has to
        // be cleared to reach the anonymous texts.
        controller.setApplicationName(QString());
        QCOMPARE(controller.telemetryName(mode), name);
        // QCOMPARE treats a null and an empty string as equal, so nullness is compared separately.
        QCOMPARE(controller.telemetryName(mode).isNull(), name.isNull());
        QCOMPARE(controller.telemetryDescription(mode), anonymousDescription);
        QCOMPARE(controller.telemetryDescription(mode).isNull(), anonymousDescription.isNull());
        // The first name holds a percent sign, which must survive the substitution unchanged. The
        // second is a single space, which counts as a name and must not lead to the anonymous
        // text.
        for (const QString &application : {QStringLiteral("Fizz 100%"), QStringLiteral(" ")}) {
            controller.setApplicationName(application);
            QCOMPARE(controller.telemetryDescription(mode), named(namedDescription, application));
        }

        Provider provider;
        addSources(&provider, {mode});
        controller.setFeedbackProvider(&provider);
        const int index = controller.telemetryModeToIndex(mode);
        // The index texts can be compared only if this mode is really offered at the index found.
        // A mode that maps to another entry would give that entry's texts, so it is passed over.
        if (controller.telemetryIndexToMode(index) == mode) {
            QCOMPARE(controller.telemetryModeName(index), name);
            // The loop above left the name at a single space, so the expected text is built from
            // the controller's current name.
            QCOMPARE(controller.telemetryModeDescription(index), named(namedDescription, controller.applicationName()));
        }
    }

    void textsOutOfRange()
    {
        FeedbackConfigUiController controller;
        controller.setApplicationName(QStringLiteral("Fizz"));
        // No provider is set, so both indexes miss the empty list and get the texts of
        // NoTelemetry. The name "Fizz" does not appear, because that description has no place for
        // it.
        QCOMPARE(controller.telemetryModeName(99), QStringLiteral("Disabled"));
        QCOMPARE(controller.telemetryModeDescription(-1), QStringLiteral("Don't share anything"));
    }

    // Indexes go from no surveys to every survey, but the intervals don't rise with them: -1
    // stands for never, 90 for quarterly and 0 for no waiting time.
    void surveyChoices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("namedDescription");
        QTest::addColumn<QString>("anonymousDescription");
        // The anonymous text drops "about" altogether instead of saying "about the application",
        // so it can't be derived from the named text by filling in a word.
        QTest::addRow("no surveys") << 0 << -1 << QStringLiteral("Don't participate in usability surveys about %1")
                                    << QStringLiteral("Don't participate in usability surveys");
        QTest::addRow("quarterly")
            << 1 << 90 << QStringLiteral("Participate in surveys about %1 not more than four times a year")
            << QStringLiteral("Participate in surveys about the application not more than four times a year");
        QTest::addRow("every survey")
            << 2 << 0
            << QStringLiteral(
                   "Participate in surveys about %1 whenever one is available (they can be deferred or skipped)")
            << QStringLiteral("Participate in surveys about the application whenever one is available (they can be "
                              "deferred or skipped)");
        // An index outside the choices answers -1, the same interval as "no surveys", but has a
        // null description.
        QTest::addRow("past the choices") << 3 << -1 << QString() << QString();
        QTest::addRow("before the choices") << -1 << -1 << QString() << QString();
    }
    void surveyChoices()
    {
        QFETCH(int, index);
        QFETCH(int, interval);
        QFETCH(QString, namedDescription);
        QFETCH(QString, anonymousDescription);
        FeedbackConfigUiController controller;
        QCOMPARE(controller.surveyModeCount(), 3);
        QCOMPARE(controller.surveyIndexToInterval(index), interval);
        // Only valid indexes survive the way back. The rows for 3 and -1 both have the interval
        // -1, which maps to index 0.
        if (index >= 0 && index < 3)
            QCOMPARE(controller.surveyIntervalToIndex(interval), index);
        controller.setApplicationName(QString());
        QCOMPARE(controller.surveyModeDescription(index), anonymousDescription);
        QCOMPARE(controller.surveyModeDescription(index).isNull(), anonymousDescription.isNull());
        // As with the telemetry texts, a single space is used as a name and does not select the
        // anonymous wording.
        controller.setApplicationName(QStringLiteral(" "));
        QCOMPARE(controller.surveyModeDescription(index), named(namedDescription, QStringLiteral(" ")));
    }

    // The rows mark the limits: below 0 means no surveys, 0 to 89 means every survey, and 90 or
    // more means quarterly. An interval of 89 is shorter than the quarterly choice allows, so it
    // goes to the more frequent one.
    void surveyIntervalToIndex_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("index");
        QTest::addRow("negative") << -5 << 0;
        QTest::addRow("every survey") << 0 << 2;
        QTest::addRow("below a quarter") << 89 << 2;
        QTest::addRow("a quarter") << 90 << 1;
        QTest::addRow("a year") << 365 << 1;
    }
    void surveyIntervalToIndex()
    {
        QFETCH(int, interval);
        QFETCH(int, index);
        // A temporary controller is enough, as this mapping needs neither a provider nor a name.
        QCOMPARE(FeedbackConfigUiController().surveyIntervalToIndex(interval), index);
    }

    void applicationName()
    {
        // The display name must be set before the controller is created, because the controller's
        // initial name is expected to be this one.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Fizz Display"));
        FeedbackConfigUiController controller;
        QCOMPARE(controller.applicationName(), QStringLiteral("Fizz Display"));
        QSignalSpy changed(&controller, &FeedbackConfigUiController::applicationNameChanged);
        // Setting the name it already has emits nothing, even though that name came from the
        // application and not from a setter call.
        controller.setApplicationName(QStringLiteral("Fizz Display"));
        QCOMPARE(changed.count(), 0);
        controller.setApplicationName(QStringLiteral("Buzz"));
        QCOMPARE(changed.count(), 1);
        // The signal carries the new name as its first argument.
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Buzz"));
        QCOMPARE(controller.telemetryDescription(Provider::BasicUsageStatistics),
                 QStringLiteral("Share basic system information and basic statistics on how often you use Buzz"));
    }

    // QML reaches the controller only through its meta-object.
    void metaObject()
    {
        Provider provider;
        addSources(&provider, {Provider::BasicUsageStatistics});
        FeedbackConfigUiController controller;
        QCOMPARE(controller.metaObject()->className(), "Vantora::FeedbackConfigUiController");
        // setProperty() answers true only for a declared property that accepts the value, so this
        // checks the property's name, its type and that it can be written.
        QVERIFY(controller.setProperty("feedbackProvider", QVariant::fromValue(&provider)));
        QCOMPARE(controller.property("telemetryModeCount").toInt(), 2);
        QCOMPARE(controller.property("surveyModeCount").toInt(), 3);
        QString name;
        // Calling by name works only for methods known to the meta-object. The controller lives in
        // this thread, so the call is direct and the name is filled in when it returns. Index 1 is
        // BasicUsageStatistics, the only mode with a source.
        QVERIFY(
            QMetaObject::invokeMethod(&controller, "telemetryModeName", Q_RETURN_ARG(QString, name), Q_ARG(int, 1)));
        QCOMPARE(name, QStringLiteral("Basic system information and usage statistics"));
    }
};

MIRELO_TEST_GUI_MAIN(tst_FeedbackConfigUiController)
#include "tst_feedbackconfiguicontroller.moc"
