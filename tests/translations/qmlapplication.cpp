// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// A pure QML application: it links Qt alone and reaches the library only through the QML
// module, found in the import directory given as the first argument. It prints the
// controllers' texts as the document's first frame shows them, "<objectName> <text>" per
// line, before it handles any event; with a second argument it saves that frame as PNG.

#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace {

const char document[] = R"(
import QtQuick
import org.nordra.mirelo 1.0

Window {
    width: 680
    height: 110
    color: "white"

    FeedbackConfigUiController {
        id: controller
        applicationName: "Editor"
    }
    AuditLogUiController {
        id: auditLog
    }
    Column {
        x: 10
        y: 10
        spacing: 6
        Text {
            objectName: "telemetryName"
            text: controller.telemetryName(Provider.BasicSystemInformation)
        }
        Text {
            objectName: "telemetryDescription"
            text: controller.telemetryDescription(Provider.BasicSystemInformation)
        }
        Text {
            objectName: "surveyModeDescription"
            text: controller.surveyModeDescription(1)
        }
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: qmlapplication IMPORT_DIR [FRAME.png]\n";
        return 2;
    }
    QQmlEngine engine;
    engine.addImportPath(QString::fromLocal8Bit(argv[1]));
    QQmlComponent component(&engine);
    component.setData(document, QUrl(QStringLiteral("file:///main.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    const auto texts = window->findChildren<QQuickItem *>();
    for (const QQuickItem *text : texts) {
        if (!text->objectName().isEmpty())
            out << text->objectName() << ' ' << text->property("text").toString() << '\n';
    }
    if (argc > 2)
        window->grabWindow().save(QString::fromLocal8Bit(argv[2]));
    return 0;
}
