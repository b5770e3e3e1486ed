// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A QML application that links Qt alone: it imports the module from the installed import
// directory, or from QML_IMPORT_PATH, and prints the engine's import paths, a source's
// value and a controller text in the user's language.

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import org.nordra.mirelo 1.0\n"
                      "QtObject {\n"
                      "    property Provider provider: Provider {\n"
                      "        PropertySource { id: source; sourceId: \"fromQml\"; data: ({ a: 1 }) }\n"
                      "    }\n"
                      "    property FeedbackConfigUiController controller: FeedbackConfigUiController {}\n"
                      "    property string value: source.data.a\n"
                      "    property string text: controller.telemetryName(Provider.BasicSystemInformation)\n"
                      "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    QTextStream(stdout) << engine.importPathList().join(QLatin1Char('\n')) << "\nvalue "
                        << object->property("value").toString() << "\ntext " << object->property("text").toString()
                        << '\n';
    return object->property("value").toString() == QLatin1String("1") ? 0 : 1;
}
