// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A Provider declared in QML: its sources list, its settings whatever their order in the
// document, the controllers bound to it and its signals reaching QML.

#include "qmldocument.h"
#include "providertest.h"
#include "testenvironment.h"

#include <MireloCore/feedbackconfiguicontroller.h>
#include <MireloCore/surveyinfo.h>

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlListReference>
#include <QtTest/QSignalSpy>

using namespace MireloTest;
using Vantora::Provider;

// Creates Provider documents from QML text and reads the outcome in three ways: the QML list
// through QQmlListReference, the registered sources through sourceIds(), and properties of the
// root object. Many tests turn on the first two differing, since an element can leave the list
// while its source stays registered. Changes at run time are mostly made by functions declared in
// the document and called with invokeMethod(). Storage is cleared before each test and data row,
// because a provider loads stored choices once it has a product identifier.
class TestQmlProvider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { TestEnvironment::clearStorage(); }

    void sourcesInDocumentOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Children written without a property name go to the type's default property, so this row
        // also needs sources to be that default.
        QTest::addRow("declared inside") << QByteArray(
            "Provider { CpuInfoSource {} QtVersionSource {} StartCountSource {} }");
        QTest::addRow("assigned as a list")
            << QByteArray("Provider { sources: [CpuInfoSource {}, QtVersionSource {}, StartCountSource {}] }");
    }

    void sourcesInDocumentOrder()
    {
        QFETCH(QByteArray, body);
        QmlDocument document;
        const auto object = document.create(body);
        QVERIFY2(object, qPrintable(document.errors));
        // The pointer is borrowed: object owns the provider and must outlive its use.
        const auto provider = qobject_cast<Provider *>(object.get());
        QCOMPARE(QQmlListReference(provider, "sources").count(), 3);
        // The order is part of the comparison, not just the set of identifiers.
        QCOMPARE(sourceIds(provider), (QStringList{"cpu", "qtVersion", "startCount"}));
        // The source must also deliver data under its identifier, not merely be registered.
        QVERIFY(report(provider).contains(QLatin1String("startCount")));
    }

    // Bindings are evaluated after the elements are listed: the source is registered
    // under the identifier its binding gives.
    void sourceIdentifierFromABinding()
    {
        QmlDocument document;
        const auto object =
            document.create("Provider { id: p; property string sid: \"bound\"\n"
                            "PropertySource { sourceId: p.sid; description: \"d\"; data: ({ a: 1 }) } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        QVERIFY(provider->dataSource(QStringLiteral("bound")));
        // Registering the source before its binding had run would have left it under an empty
        // identifier.
        QVERIFY(!provider->dataSource(QString()));
    }

    // A source waiting for the identifier its binding gives keeps its place: the sources
    // are registered in document order all the same, and a controller bound to the
    // provider further down the document offers the waiting source's mode.
    void boundIdentifierKeepsDocumentOrder()
    {
        QmlDocument document;
        // The waiting source comes before CpuInfoSource, whose identifier needs no binding. If
        // sources were registered as soon as they were ready, the order would be cpu, bound.
        const auto object = document.create(
            "QtObject {\n"
            "  property Provider provider: Provider { id: p; property string sid: \"bound\"\n"
            "    PropertySource { sourceId: p.sid; mode: Provider.DetailedUsageStatistics;"
            " description: \"d\"; data: ({ a: 1 }) }\n"
            "    CpuInfoSource {} }\n"
            "  property FeedbackConfigUiController config: FeedbackConfigUiController { feedbackProvider: p } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = object->property("provider").value<Provider *>();
        const auto config = object->property("config").value<Vantora::FeedbackConfigUiController *>();
        QCOMPARE(sourceIds(provider), (QStringList{"bound", "cpu"}));
        QCOMPARE(config->telemetryModeCount(), 3);
        // CpuInfoSource keeps its default mode, DetailedSystemInformation, so the last of the
        // three entries, index 2, stands for the waiting source's mode.
        QCOMPARE(config->telemetryIndexToMode(2), Provider::DetailedUsageStatistics);
    }

    void clearedListLeavesSourcesRegistered()
    {
        QmlDocument document;
        const auto object = document.create("Provider { CpuInfoSource {} QtVersionSource {} }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        QQmlListReference sources(provider, "sources");
        // clear() returns false for a list that does not support it, so this also checks that the
        // property can be cleared from outside.
        QVERIFY(sources.clear());
        QCOMPARE(sources.count(), 0);
        // Emptying the list does not unregister anything: the provider keeps both sources in their
        // old order.
        QCOMPARE(sourceIds(provider), (QStringList{"cpu", "qtVersion"}));
    }

    // Assigning the list again, and Qt's replace and remove-last, clear and re-append:
    // the provider, which deletes every source it holds, must get none a second time.
    void listChangesRegisterNoSourceTwice_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QStringList>("registered");
        // The list starts as cpu, qt. The new one repeats both, so only locale may be added to the
        // registered sources.
        QTest::addRow("assigned again") << QByteArray("p.sources = [cpu, qt, locale]") << 3
                                        << QStringList{"cpu", "qtVersion", "locale"};
        // The list becomes locale, qt and so holds 2, while 3 are registered: cpu stays although
        // it was replaced, and locale joins at the end.
        QTest::addRow("replaced") << QByteArray("p.sources[0] = locale") << 2
                                  << QStringList{"cpu", "qtVersion", "locale"};
        // Shortening the list from 2 to 1 drops qt from it, but both sources stay registered.
        QTest::addRow("last removed") << QByteArray("p.sources.length = 1") << 1 << QStringList{"cpu", "qtVersion"};
    }

    void listChangesRegisterNoSourceTwice()
    {
        QFETCH(QByteArray, change);
        QFETCH(int, listed);
        QFETCH(QStringList, registered);
        QmlDocument document;
        // The three sources are properties of the root object, so change() can reach locale
        // although no list holds it at first.
        const auto object =
            document.create("QtObject { property Provider p: Provider { sources: [cpu, qt] }\n"
                            "  property var cpu: CpuInfoSource {}\n property var qt: QtVersionSource {}\n"
                            "  property var locale: LocaleInfoSource {}\n"
                            "  function change() { "
                            + change + " } }");
        QVERIFY2(object, qPrintable(document.errors));
        // Set after the document is created, so that it covers the change. The pattern matches any
        // message with text in it, so one warning fails the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QMetaObject::invokeMethod(object.get(), "change");
        const auto provider = object->property("p").value<Provider *>();
        QCOMPARE(QQmlListReference(provider, "sources").count(), listed);
        QCOMPARE(sourceIds(provider), registered);
    }

    void nullElementIsIgnoredWithAWarning()
    {
        QmlDocument document;
        const auto object = document.create(
            "Provider { id: p\n property var cpu: CpuInfoSource {}\n function fill() { p.sources = [null, cpu] } }");
        QVERIFY2(object, qPrintable(document.errors));
        // Must come before the call that causes the warning. It also makes the test fail if the
        // warning never appears.
        QTest::ignoreMessage(QtWarningMsg, "Ignoring a null element of the provider's sources");
        QMetaObject::invokeMethod(object.get(), "fill");
        const auto provider = qobject_cast<Provider *>(object.get());
        // The null takes no place in the list, so two assigned elements leave a count of 1.
        QCOMPARE(QQmlListReference(provider, "sources").count(), 1);
        QCOMPARE(sourceIds(provider), QStringList{"cpu"});
    }

    void sourceOfAnotherProviderIsRefused()
    {
        QmlDocument document;
        // Set before create(), because both sources bindings run while the document is being
        // created.
        QTest::ignoreMessage(QtWarningMsg, "Ignoring a data source that another provider took over");
        const auto object = document.create("QtObject { property var cpu: CpuInfoSource {}\n"
                                            "  property Provider first: Provider { sources: [cpu] }\n"
                                            "  property Provider second: Provider { sources: [cpu] } }");
        QVERIFY2(object, qPrintable(document.errors));
        QCOMPARE(sourceIds(object->property("first").value<Provider *>()), QStringList{"cpu"});
        // The refusal leaves the second provider usable but without sources; the first one keeps
        // cpu.
        QCOMPARE(sourceIds(object->property("second").value<Provider *>()), QStringList());
    }

    void elementOfTheListIsTheWrapper()
    {
        QmlDocument document;
        // same() uses strict equality, so the list has to return the very object declared as cpu,
        // not another one for the same source. lower() then writes through that element.
        const auto object =
            document.create("Provider { id: p\n CpuInfoSource { id: cpu }\n"
                            "  function same() { return p.sources[0] === cpu }\n"
                            "  function lower() { p.sources[0].mode = Provider.BasicSystemInformation } }");
        QVERIFY2(object, qPrintable(document.errors));
        QVariant same;
        // A QML function without type annotations returns a QVariant to C++, so the return
        // argument has to be of that type.
        QMetaObject::invokeMethod(object.get(), "same", Q_RETURN_ARG(QVariant, same));
        QVERIFY(same.toBool());
        QMetaObject::invokeMethod(object.get(), "lower");
        const auto provider = qobject_cast<Provider *>(object.get());
        // Read through the provider instead of the list: a mode set on the QML element has to
        // reach the registered source.
        QCOMPARE(provider->dataSource(QStringLiteral("cpu"))->telemetryMode(), Provider::BasicSystemInformation);
    }

    void destroyedWrapperLeavesItsSource()
    {
        QmlDocument document;
        const auto object = document.create("Provider { CpuInfoSource {} }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // Deletes the QML element directly, without touching the list first. The list has to let
        // go of it by itself, which the count of 0 below checks.
        delete QQmlListReference(provider, "sources").at(0);
        QCOMPARE(QQmlListReference(provider, "sources").count(), 0);
        QCOMPARE(sourceIds(provider), QStringList{"cpu"});
        // Building a report uses the source, so this shows that it still works without its QML
        // element and is not just listed.
        QVERIFY(report(provider).contains(QLatin1String("cpu")));
    }

    // The product's stored choices are reloaded when the identifier is set; the choices
    // the document gives win in either order.
    void choicesApplyWhateverTheirOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addRow("identifier first")
            << QByteArray("Provider { productIdentifier: \"org.example.order\"\n"
                          "  telemetryMode: Provider.DetailedUsageStatistics\n  surveyInterval: 30 }");
        QTest::addRow("identifier last") << QByteArray(
            "Provider { telemetryMode: Provider.DetailedUsageStatistics\n  surveyInterval: 30\n"
            "  productIdentifier: \"org.example.order\" }");
        // The concatenation makes the identifier a binding, as days does for the interval, so this
        // row covers values that arrive by evaluation instead of as literals.
        QTest::addRow("bound") << QByteArray(
            "Provider { property int days: 30\n"
            "  telemetryMode: Provider.DetailedUsageStatistics\n"
            "  surveyInterval: days\n  productIdentifier: \"org.example.\" + \"order\" }");
    }

    void choicesApplyWhateverTheirOrder()
    {
        QFETCH(QByteArray, body);
        {
            // The stored mode and the interval of 90 both differ from the document's values, so a
            // reload that won would be visible. The block destroys this provider before the
            // document is created.
            Provider stored;
            stored.setProductIdentifier(QStringLiteral("org.example.order"));
            stored.setTelemetryMode(Provider::BasicSystemInformation);
            stored.setSurveyInterval(90);
        }
        QmlDocument document;
        const auto object = document.create(body);
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        QCOMPARE(provider->productIdentifier(), QStringLiteral("org.example.order"));
        QCOMPARE(provider->telemetryMode(), Provider::DetailedUsageStatistics);
        QCOMPARE(provider->surveyInterval(), 30);

        // Another provider in this process reads the store once the first has written it.
        MireloTest::settle(provider);
        // A fresh provider gets its values from the store alone, which shows that the document's
        // choices were saved and not just held in memory.
        Provider reloaded;
        reloaded.setProductIdentifier(QStringLiteral("org.example.order"));
        QCOMPARE(reloaded.telemetryMode(), Provider::DetailedUsageStatistics);
        QCOMPARE(reloaded.surveyInterval(), 30);
    }

    void choicesChangedLaterApplyAtOnce()
    {
        QmlDocument document;
        // The binding on seen makes QML's view of the mode observable: it is evaluated again only
        // when the property's change signal arrives.
        const auto object = document.create(
            "Provider { id: p\n property int seen: p.telemetryMode\n"
            "  function share() { p.telemetryMode = Provider.BasicUsageStatistics; p.surveyInterval = 7 } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // Created after the document, so changes made during creation are not counted.
        QSignalSpy modeChanged(provider, &Provider::telemetryModeChanged);
        QMetaObject::invokeMethod(object.get(), "share");
        // One assignment must give one signal; the interval set beside it must not add another.
        QCOMPARE(modeChanged.count(), 1);
        QCOMPARE(provider->telemetryMode(), Provider::BasicUsageStatistics);
        QCOMPARE(provider->surveyInterval(), 7);
        QCOMPARE(object->property("seen").toInt(), int(Provider::BasicUsageStatistics));
        // The same binding has to follow a change made from C++, not just one made in QML.
        provider->setTelemetryMode(Provider::NoTelemetry);
        QCOMPARE(object->property("seen").toInt(), int(Provider::NoTelemetry));
    }

    void choiceWrittenFirstFromCodeAppliesAtTheNextTurn()
    {
        QmlDocument document;
        const auto object = document.create("Provider {}");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // setProperty() takes the path QML takes, by property name, instead of calling the C++
        // setter. It returns false if there is no such property.
        QVERIFY(provider->setProperty("telemetryMode", int(Provider::BasicUsageStatistics)));
        // Reading the property gives the new value at once, even while the C++ getter may still
        // return the old one.
        QCOMPARE(provider->property("telemetryMode").toInt(), int(Provider::BasicUsageStatistics));
        // QTRY_COMPARE runs the event loop while it waits, which gives the delayed choice its
        // chance to be applied.
        QTRY_COMPARE(provider->telemetryMode(), Provider::BasicUsageStatistics);
    }

    void controllersBoundToTheProvider()
    {
        QmlDocument document;
        // The controller's values are copied into root properties by bindings, so they are right
        // only if those run again once feedbackProvider is set.
        const auto object = document.create(
            "QtObject {\n"
            "  property Provider provider: Provider { CpuInfoSource {} StartCountSource {} }\n"
            "  property FeedbackConfigUiController config: FeedbackConfigUiController { feedbackProvider: provider }\n"
            "  property AuditLogUiController log: AuditLogUiController {}\n"
            "  property int modes: config.telemetryModeCount\n"
            "  property string detailed: "
            "config.telemetryModeDetails(config.telemetryModeToIndex(Provider.DetailedSystemInformation))\n"
            "  property bool hasEntries: log.hasLogEntries\n"
            "  property int rows: log.logEntryModel.rowCount() }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto config = object->property("config").value<Vantora::FeedbackConfigUiController *>();
        QCOMPARE(config->feedbackProvider(), object->property("provider").value<Provider *>());
        QCOMPARE(object->property("modes").toInt(), config->telemetryModeCount());
        // The comparison above would also pass if both sides were stuck at 0 or 1; this makes sure
        // that the sources added modes.
        QVERIFY(object->property("modes").toInt() > 1);
        // The details of a mode have to describe what the provider's sources send, here the CPU
        // source.
        QVERIFY2(object->property("detailed").toString().contains(QLatin1String("CPU")),
                 qPrintable(object->property("detailed").toString()));
        // init() has cleared the storage, so there is no log entry to find and the model has no
        // rows.
        QCOMPARE(object->property("hasEntries").toBool(), false);
        QCOMPARE(object->property("rows").toInt(), 0);
    }

    void surveyReachesQmlAsAValue()
    {
        QmlDocument document;
        // The handler copies the fields into root properties, where C++ can read them after the
        // signal. valid starts as false, so it turns true only if the handler ran and could read
        // isValid.
        const auto object = document.create(
            "Provider { property url url\n property string target\n property bool valid\n"
            "  onSurveyAvailable: (survey) => { url = survey.url; target = survey.target; valid = survey.isValid } }");
        QVERIFY2(object, qPrintable(document.errors));
        Vantora::SurveyInfo survey;
        survey.setUuid(QUuid::createUuid());
        survey.setUrl(QUrl(QStringLiteral("https://surveys.example/1")));
        survey.setTarget(QStringLiteral("screens.size >= 1"));
        // Sender and handler live in one thread, so the handler has finished when the emission
        // returns and no waiting is needed.
        Q_EMIT qobject_cast<Provider *>(object.get())->surveyAvailable(survey);
        QCOMPARE(object->property("url").toUrl(), survey.url());
        QCOMPARE(object->property("target").toString(), survey.target());
        QVERIFY(object->property("valid").toBool());
    }

    void mistakesAreQmlErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Holds a part of the message, since the full text also carries the place in the document.
        QTest::addColumn<QString>("error");
        QTest::addRow("unknown source") << QByteArray("Provider { NoSuchSource {} }")
                                        << QStringLiteral("NoSuchSource is not a type");
        QTest::addRow("text for a number")
            << QByteArray("Provider { submissionInterval: \"weekly\" }") << QStringLiteral("int expected");
        QTest::addRow("number for an identifier")
            << QByteArray("PropertySource { sourceId: 12 }") << QStringLiteral("string expected");
        // QtObject is a valid type, so what is refused is its place in the list, not the element
        // itself.
        QTest::addRow("non-source in sources")
            << QByteArray("Provider { QtObject {} }") << QStringLiteral("Cannot assign object");
    }

    void mistakesAreQmlErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QmlDocument document;
        QVERIFY(!document.create(body));
        // Many faults make create() return null; the text shows that the document failed for the
        // expected reason.
        QVERIFY2(document.errors.contains(error), qPrintable(document.errors));
    }

    void unknownModeIsRefusedAtRunTime()
    {
        QmlDocument document;
        // A missing enumerator reads as undefined, so the fault shows only when the binding runs.
        // It gives a warning, not an error, and the pattern leaves out the location in front of
        // it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to assign \\[undefined\\]")));
        const auto object = document.create("CpuInfoSource { mode: Provider.Everything }");
        QVERIFY2(object, qPrintable(document.errors));
        // The failed assignment changes nothing: the object exists and keeps its default mode.
        QCOMPARE(object->property("mode").toInt(), int(Provider::DetailedSystemInformation));
    }
};

MIRELO_TEST_GUI_MAIN(TestQmlProvider)

#include "tst_qmlprovider.moc"
