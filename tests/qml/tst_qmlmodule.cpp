// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// The module as the engine sees it: its qmldir, the plugin's metadata and registrations.

#include "qmldocument.h"
#include "testenvironment.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>
#include <QtCore/QResource>
#include <QtGui/QGuiApplication>

using namespace MireloTest;

namespace {

// Checks the built QML module from the outside: that its types can be created, that both copies of
// its qmldir have the expected text, and that the plugin's exported function and metadata are what
// Qt looks for. Most tests create small documents through QmlDocument, which adds the build tree
// to the import path; two set up a QQmlEngine themselves to control the imports. initTestCase()
// must succeed first, since the resource checks only work once the plugin is loaded into the
// process.
const QByteArray qmldirText = "module org.nordra.mirelo\n"
                              "linktarget MireloQml\n"
                              "optional plugin qml_org_nordra_mirelo_MireloQml\n"
                              "classname org_nordra_mireloPlugin\n"
                              "typeinfo MireloQml.qmltypes\n"
                              "prefer :/qt/qml/org/nordra/mirelo/\n"
                              "\n";

} // namespace

class TestQmlModule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Loads the plugin, which the checks of its resources below need.
        QmlDocument document;
        // Merely importing the module would not prove much; creating a Provider shows that the
        // plugin's registrations are in place.
        QVERIFY2(document.create("QtObject { property var provider: Provider {} }"), qPrintable(document.errors));
    }

    void creatableTypes_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("className");
        // Pairs the name used in QML with the C++ class behind it. A renamed or dropped
        // registration makes its row fail.
        const QList<QPair<QByteArray, QByteArray>> types = {
            {"Provider", "Vantora::Provider"},
            {"ApplicationVersionSource", "Vantora::QmlApplicationVersionSource"},
            {"CompilerInfoSource", "Vantora::QmlCompilerInfoSource"},
            {"CpuInfoSource", "Vantora::QmlCpuInfoSource"},
            {"LocaleInfoSource", "Vantora::QmlLocaleInfoSource"},
            {"OpenGLInfoSource", "Vantora::QmlOpenGLInfoSource"},
            {"PlatformInfoSource", "Vantora::QmlPlatformInfoSource"},
            {"QPAInfoSource", "Vantora::QmlQPAInfoSource"},
            {"QtVersionSource", "Vantora::QmlQtVersionSource"},
            {"ScreenInfoSource", "Vantora::QmlScreenInfoSource"},
            {"StartCountSource", "Vantora::QmlStartCountSource"},
            {"UsageTimeSource", "Vantora::QmlUsageTimeSource"},
            {"PropertySource", "Vantora::QmlPropertySource"},
            {"PropertyRatioSource", "Vantora::QmlPropertyRatioSource"},
            {"AuditLogUiController", "Vantora::AuditLogUiController"},
            {"FeedbackConfigUiController", "Vantora::FeedbackConfigUiController"},
        };
        for (const auto &[element, className] : types)
            QTest::addRow("%s", element.constData()) << element << className;
    }

    void creatableTypes()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, className);
        // Declared before the object, so the engine is destroyed after the object it created.
        QmlDocument document;
        // Only an element with no properties set is made, so every listed type must work without
        // required ones.
        const auto object = document.create(element + " {}");
        QVERIFY2(object, qPrintable(document.errors));
        // A Provider's meta-object is the engine's proxy, which adds the extension's.
        QVERIFY2(object->inherits(className), object->metaObject()->className());
    }

    void abstractBaseIsUncreatable()
    {
        QmlDocument document;
        QVERIFY(!document.create("AbstractDataSource {}"));
        // Looks at the reason as well, because a failed import or a misspelt type would also give
        // a null object.
        QVERIFY2(document.errors.contains(QLatin1String("abstract base class")), qPrintable(document.errors));
    }

    void everySourceIsAnAbstractDataSource()
    {
        QmlDocument document;
        // The engine puts an element into a typed list only if its class derives from that type,
        // so creating the document is itself the check on these four sources.
        const auto object =
            document.create("QtObject { property list<AbstractDataSource> all: [CpuInfoSource {}, PropertySource {}, "
                            "PropertyRatioSource {}, UsageTimeSource {}] }");
        QVERIFY2(object, qPrintable(document.errors));
        // Reads the list property by name and confirms that no element was dropped.
        QCOMPARE(QQmlListReference(object.get(), "all").count(), 4);
    }

    void qmldirAsTheEngineReadsIt()
    {
        // The copy compiled into the plugin, reachable only because initTestCase() has loaded it.
        QCOMPARE(MireloTest::fileContents(QStringLiteral(":/qt/qml/org/nordra/mirelo/qmldir")), qmldirText);
        // The resource has to be stored uncompressed, so that its raw data is the text itself.
        QCOMPARE(QResource(QStringLiteral(":/qt/qml/org/nordra/mirelo/qmldir")).compressionAlgorithm(),
                 QResource::NoCompression);
        // The copy in the build tree must match byte for byte, or the module would differ with the
        // way it is found.
        QCOMPARE(MireloTest::fileContents(QStringLiteral(MIRELO_QML_IMPORT_DIR "/org/nordra/mirelo/qmldir")),
                 qmldirText);
    }

    void loadedModuleIsFoundThroughItsResource()
    {
        // Without the build tree on the import path, only the resource copy of the qmldir
        // (which the prefer line points at) can resolve the import.
        QQmlEngine engine;
        // The engine is used directly, since QmlDocument would add the import path that this test
        // has to do without.
        QQmlComponent component(&engine);
        component.setData(QmlDocument::withImports("CpuInfoSource {}"), QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void moduleRegistrationFunction()
    {
        QLibrary plugin(QStringLiteral(MIRELO_QML_PLUGIN));
        // The function has C++ linkage, so it is looked up by its mangled name: 36 is the length
        // of qml_register_types_org_nordra_mirelo and the final v means no parameters. Renaming
        // the module changes both the name and the number.
        auto registerModule = reinterpret_cast<void (*)()>(plugin.resolve("_Z36qml_register_types_org_nordra_mirelov"));
        // resolve() gives null when the library cannot be loaded or lacks the symbol, and calling
        // that would crash.
        QVERIFY2(registerModule, qPrintable(plugin.errorString()));
        registerModule();
        // Both versions must be importable once the function has run. Each gets a new engine, so
        // the second import cannot rely on what the first one resolved.
        for (const QByteArray version : {"254.0", "254.254"}) {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR));
            QQmlComponent component(&engine);
            // No type of the module is used, so success depends on the import line alone.
            component.setData("import QtQml 2.15\nimport org.nordra.mirelo " + version + "\nQtObject {}", QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
        }
    }

    void pluginMetaData()
    {
        // Reads the metadata embedded in the plugin file; no plugin object is created for it.
        const QJsonObject metaData = QPluginLoader(QStringLiteral(MIRELO_QML_PLUGIN)).metaData();
        // Qt recognises a QML extension plugin by this interface id.
        QCOMPARE(metaData.value(QLatin1String("IID")).toString(),
                 QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface"));
        QCOMPARE(metaData.value(QLatin1String("className")).toString(), QStringLiteral("QmlPlugin"));
        // The form Qt's importer of static QML plugins reads, and no other.
        QCOMPARE(metaData.value(QLatin1String("uri")).toArray(), QJsonArray{QStringLiteral("org.nordra.mirelo")});
        QVERIFY(!metaData.contains(QLatin1String("URI")));
    }
};

// Runs the slots of the class above; the moc output included below supplies the meta-object
// through which Qt Test finds them.
MIRELO_TEST_GUI_MAIN(TestQmlModule)

#include "tst_qmlmodule.moc"
