// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/provider.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <memory>

// Builds a provider with two sources from QML and reads its report through the C++ class, which
// shows that the installed module and the linked library share one type. Exit code 0 needs the QML
// source's id in that report.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QQmlEngine engine;
    // Has to come before setData(), which resolves the import.
    engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR));
    QQmlComponent component(&engine);
    component.setData("import org.nordra.mirelo 1.0\n"
                      "Provider { StartCountSource {} PropertySource { sourceId: \"fromQml\"; description: \"QML\"; "
                      "data: ({ a: 1 }) } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    // The cast of a null pointer is null, so a QML error and an object of another type end in the
    // same branch.
    auto provider = qobject_cast<Vantora::Provider *>(object.get());
    if (!provider) {
        QTextStream(stderr) << component.errorString();
        return 1;
    }
    QByteArray report;
    QMetaObject::invokeMethod(provider, "jsonData", Q_RETURN_ARG(QByteArray, report),
                              Q_ARG(Vantora::Provider::TelemetryMode, Vantora::Provider::DetailedUsageStatistics));
    QTextStream(stdout) << engine.importPathList().join(QLatin1Char('\n')) << '\n' << report;
    return report.contains("fromQml") ? 0 : 1;
}
