// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The source elements: the wrappers' mode, and the sources whose values come from QML.

#include "qmldocument.h"
#include "testenvironment.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlListReference>
#include <QtTest/QSignalSpy>

using namespace MireloTest;
using Vantora::Provider;

// Each test builds a small QML document, takes the Provider or a source wrapper out of it, changes
// properties, and checks the signals a QSignalSpy counted or the JSON that report() gives.
// Functions ending in _data supply the rows for the test of the same name. The wrapper comes from
// the provider's "sources" list and the object behind it from dataSource(), so a test can change
// one side and look at the other. The QmlDocument is declared before the object it creates, so the
// object is destroyed first. Expected warnings are announced before the call that prints them.
class TestQmlSources : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before each test function and before each data row, so the rows of one test
    // start from cleared storage too.
    void init() { TestEnvironment::clearStorage(); }

    void modeForwardsToTheSource()
    {
        QmlDocument document;
        const auto object = document.create("Provider { CpuInfoSource { mode: Provider.BasicSystemInformation } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // The list holds the wrapper that QML created, known here only as a QObject. The
        // dataSource() call below answers the core object that the wrapper's mode is passed on to.
        QObject *wrapper = QQmlListReference(provider, "sources").at(0);
        Vantora::AbstractDataSource *source = provider->dataSource(QStringLiteral("cpu"));
        QCOMPARE(source->telemetryMode(), Provider::BasicSystemInformation);

        // The string form of SIGNAL looks the signal up at run time, which works without the
        // wrapper's C++ type.
        QSignalSpy changed(wrapper, SIGNAL(telemetryModeChanged()));
        // Writing the mode already held succeeds, since the property exists, but must not signal.
        // Only the step to DetailedUsageStatistics raises the count, from 0 to 1.
        QVERIFY(wrapper->setProperty("mode", int(Provider::BasicSystemInformation)));
        QCOMPARE(changed.count(), 0);
        QVERIFY(wrapper->setProperty("mode", int(Provider::DetailedUsageStatistics)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(source->telemetryMode(), Provider::DetailedUsageStatistics);

        // Changed through the core, the wrapper reads the new mode without signalling.
        source->setTelemetryMode(Provider::BasicUsageStatistics);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(wrapper->property("mode").toInt(), int(Provider::BasicUsageStatistics));
    }

    // Each row pairs a piece of QML source text with the JSON value that the report must hold for
    // it.
    void propertySourceData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QJsonValue>("reported");
        // The parentheses make this an object literal: a binding that begins with a bare brace is
        // read as a block of statements. The array row begins with a bracket and needs none.
        QTest::addRow("object") << QByteArray("({ colour: \"blue\", size: 3 })")
                                << QJsonValue(QJsonObject{{"colour", "blue"}, {"size", 3}});
        QTest::addRow("array of objects")
            << QByteArray("[{ name: \"a\" }, { name: \"b\" }]")
            << QJsonValue(QJsonArray{QJsonObject{{"name", "a"}}, QJsonObject{{"name", "b"}}});
        // The conversion has to recurse: here a list sits inside an object and holds an object
        // itself.
        QTest::addRow("nested") << QByteArray("({ tools: [{ id: 1 }], view: { zoom: 2 } })")
                                << QJsonValue(QJsonObject{{"tools", QJsonArray{QJsonObject{{"id", 1}}}},
                                                          {"view", QJsonObject{{"zoom", 2}}}});
    }

    void propertySourceData()
    {
        QFETCH(QByteArray, data);
        QFETCH(QJsonValue, reported);
        QmlDocument document;
        // The \n ends the description binding, as the semicolons end the others. The row's text is
        // then spliced in as the value of data.
        const auto object = document.create("Provider { PropertySource { sourceId: \"custom\"; name: \"Custom\"; "
                                            "description: \"What the user picked.\"\n"
                                            "  data: "
                                            + data + " } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // The report is keyed by sourceId. The value equals the data alone, so name and
        // description are not part of it and are read from the source below.
        QCOMPARE(report(provider).value(QLatin1String("custom")), reported);
        QCOMPARE(provider->dataSource(QStringLiteral("custom"))->name(), QStringLiteral("Custom"));
        QCOMPARE(provider->dataSource(QStringLiteral("custom"))->description(),
                 QStringLiteral("What the user picked."));
    }

    void propertySourceFollowsBindings()
    {
        QmlDocument document;
        // The binding reads p.count, so a change of the provider's own property has to travel
        // through the binding to the source and then into the report.
        const auto object = document.create(
            "Provider { id: p\n property int count: 1\n"
            "  PropertySource { sourceId: \"custom\"; description: \"Counts.\"; data: ({ count: p.count }) } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        QObject *source = QQmlListReference(provider, "sources").at(0);
        QSignalSpy dataChanged(source, SIGNAL(dataChanged(QVariant)));
        // The property is 1 already, so QML sees no change, the binding is not evaluated again and
        // no signal follows.
        object->setProperty("count", 1);
        QCOMPARE(dataChanged.count(), 0);
        object->setProperty("count", 5);
        QCOMPARE(dataChanged.count(), 1);
        // The first index picks the emission, the second its argument: the signal carries the new
        // value, not the one before it.
        QCOMPARE(dataChanged.at(0).at(0).toMap().value(QStringLiteral("count")).toInt(), 5);
        // The report is made after the change and must hold 5, not the 1 the source was created
        // with.
        QCOMPARE(report(provider).value(QLatin1String("custom")), QJsonValue(QJsonObject{{"count", 5}}));
    }

    void propertySourceWithoutAValueIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("warning");
        // The empty text leaves data out of the document altogether, so the property is still an
        // invalid QVariant when the report is made.
        QTest::addRow("never set") << QByteArray() << QByteArray("wrong type for \"custom\" QVariant(Invalid)");
        // A number is a value, but neither an object nor an array, and is turned down like a
        // missing one. The expected text includes the type and value as QVariant prints them.
        QTest::addRow("a number") << QByteArray("data: 4") << QByteArray("wrong type for \"custom\" QVariant(int, 4)");
    }

    void propertySourceWithoutAValueIsLeftOut()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, warning);
        QmlDocument document;
        const auto object = document.create(
            "Provider { PropertySource { sourceId: \"custom\"; description: \"Nothing yet.\"; " + data + " } }");
        QVERIFY2(object, qPrintable(document.errors));
        // This has to come before report(), which prints the warning. QTest also fails the case if
        // the announced message never appears, so the warning itself is tested.
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
        // The key must be missing altogether; an entry with a null value would fail here.
        QVERIFY(!report(qobject_cast<Provider *>(object.get())).contains(QLatin1String("custom")));
    }

    void propertySourceWithoutIdOrDescriptionIsNeverReported()
    {
        QmlDocument document;
        // Both sources carry valid data, so what keeps them out can only be the missing identifier
        // in the first and the missing description in the second.
        const auto object =
            document.create("Provider { PropertySource { description: \"No identifier.\"; data: ({ a: 1 }) }\n"
                            "  PropertySource { sourceId: \"undescribed\"; data: ({ a: 1 }) } }");
        QVERIFY2(object, qPrintable(document.errors));
        QTest::ignoreMessage(QtWarningMsg, "Skipping data source with empty name!");
        QTest::ignoreMessage(QtWarningMsg, "Source \"undescribed\" has no description, ignoring!");
        // Comparing with an empty object covers both sources at once, including one reported under
        // an empty key.
        QCOMPARE(report(qobject_cast<Provider *>(object.get())), QJsonObject());
    }

    void identifierChangedAfterAppending()
    {
        QmlDocument document;
        const auto object = document.create(
            "Provider { PropertySource { sourceId: \"before\"; description: \"Renamed.\"; data: ({ a: 1 }) } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        QObject *source = QQmlListReference(provider, "sources").at(0);
        QSignalSpy idChanged(source, SIGNAL(idChanged(QString)));
        // The source is already in the provider's list at this point, so the rename happens behind
        // a finished registration.
        source->setProperty("sourceId", QStringLiteral("after"));
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(idChanged.at(0).at(0).toString(), QStringLiteral("after"));
        QCOMPARE(sourceIds(provider), QStringList{"after"});
        // A lookup by the old identifier still finds a source, although the list of identifiers
        // above shows only the new one. Code that keeps an identifier for lookups depends on this.
        QVERIFY(provider->dataSource(QStringLiteral("before")));
    }

    void ratioSourceWithValueMappings()
    {
        QmlDocument document;
        // The mappings are added in Component.onCompleted because addValueMapping() is a method
        // call, which cannot be written as a property binding.
        const auto object = document.create(
            "Provider { id: p\n property int view: 0\n"
            "  PropertyRatioSource { id: ratio; sourceId: \"view\"; name: \"View\"; description: \"Views in use.\"\n"
            "    object: p; propertyName: \"view\"\n"
            "    Component.onCompleted: { addValueMapping(0, \"list\"); addValueMapping(1, \"grid\") } } }");
        QVERIFY2(object, qPrintable(document.errors));
        const auto provider = qobject_cast<Provider *>(object.get());
        // The view goes from 0 to 1, so the time counted from here on belongs to the value mapped
        // to "grid".
        object->setProperty("view", 1);
        // The source counts whole seconds of the real clock, and every report restarts
        // the count: let one pass before asking for the report.
        QElapsedTimer sinceChange;
        // The wait polls while events are still handled. The 1100 ms leave a margin over one whole
        // second, and 3000 ms is only the limit at which the test gives up.
        sinceChange.start();
        QTRY_VERIFY_WITH_TIMEOUT(sinceChange.hasExpired(1100), 3000);
        const QJsonObject ratios = report(provider).value(QLatin1String("view")).toObject();
        // The key has to be the mapped name and not the raw value "1". The ratio is not compared,
        // since it depends on how long the steps took.
        QVERIFY2(ratios.contains(QLatin1String("grid")) && !ratios.contains(QLatin1String("1")),
                 QJsonDocument(ratios).toJson().constData());
        QCOMPARE(provider->dataSource(QStringLiteral("view"))->name(), QStringLiteral("View"));
    }

    void ratioSourceSignalsOnlyChanges()
    {
        QmlDocument document;
        // The source is the root of the document and has no provider, so the signals counted are
        // its own.
        const auto object = document.create("PropertyRatioSource { }");
        QVERIFY2(object, qPrintable(document.errors));
        QSignalSpy changed(object.get(), SIGNAL(changed()));
        // Every QObject has an objectName, so the source can watch itself and the test needs no
        // second object.
        object->setProperty("propertyName", QStringLiteral("objectName"));
        object->setProperty("propertyName", QStringLiteral("objectName"));
        QCOMPARE(changed.count(), 1);
        object->setProperty("object", QVariant::fromValue<QObject *>(object.get()));
        object->setProperty("object", QVariant::fromValue<QObject *>(object.get()));
        // Four writes give two signals, one for each property that took a new value; the repeated
        // writes add none.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(object->property("object").value<QObject *>(), object.get());
    }

    void sourcesOutliveNoProvider()
    {
        // The provider deletes its sources first; the wrappers, its children, go after it
        // and must not reach their deleted sources.
        QmlDocument document;
        // The source is held by the outer object and only listed in the provider's sources, so the
        // test can still use the wrapper once the provider is deleted.
        const auto object =
            document.create("QtObject { property var source: PropertySource { sourceId: \"late\"; data: ({ a: 1 }) }\n"
                            "  property Provider provider: Provider { sources: [source] } }");
        QVERIFY2(object, qPrintable(document.errors));
        QObject *source = object->property("source").value<QObject *>();
        delete object->property("provider").value<Provider *>();
        // The identifier was "late"; with the source gone the wrapper answers an empty string, and
        // below it NoTelemetry as its mode.
        QCOMPARE(source->property("sourceId").toString(), QString());
        // The write must go through without a source to receive it; setProperty() answers true
        // because the property exists and accepts the value.
        QVERIFY(source->setProperty("data", QVariantMap{{QStringLiteral("b"), 2}}));
        QCOMPARE(source->property("mode").toInt(), int(Provider::NoTelemetry));
    }
};

// The macro stands in for main(). The moc file is included below because the Q_OBJECT class is
// declared in this .cpp file.
MIRELO_TEST_GUI_MAIN(TestQmlSources)

#include "tst_qmlsources.moc"
