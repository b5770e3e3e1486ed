// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_QMLDOCUMENT_H
#define MIRELO_TESTS_QMLDOCUMENT_H

#include <MireloCore/abstractdatasource.h>
#include <MireloCore/provider.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

#include <memory>

namespace MireloTest {

//! Documents importing the module from the build tree, as an application would import it.
class QmlDocument
{
public:
    QmlDocument() { engine.addImportPath(QStringLiteral(MIRELO_QML_IMPORT_DIR)); }

    static QByteArray withImports(const QByteArray &body)
    {
        return "import QtQml 2.15\nimport org.nordra.mirelo 1.0\n" + body;
    }

    //! The root object of \a body, or null with the engine's errors in errors().
    std::unique_ptr<QObject> create(const QByteArray &body)
    {
        QQmlComponent component(&engine);
        component.setData(withImports(body), QUrl(QStringLiteral("file:///test.qml")));
        errors = component.errorString();
        if (component.isError())
            return nullptr;
        std::unique_ptr<QObject> object(component.create());
        errors = component.errorString();
        return object;
    }

    QQmlEngine engine;
    QString errors;
};

inline QJsonObject report(Vantora::Provider *provider,
                          Vantora::Provider::TelemetryMode mode = Vantora::Provider::DetailedUsageStatistics)
{
    QByteArray json;
    QMetaObject::invokeMethod(provider, "jsonData", Q_RETURN_ARG(QByteArray, json),
                              Q_ARG(Vantora::Provider::TelemetryMode, mode));
    return QJsonDocument::fromJson(json).object();
}

inline QStringList sourceIds(const Vantora::Provider *provider)
{
    QStringList ids;
    const auto sources = provider->dataSources();
    for (const Vantora::AbstractDataSource *source : sources)
        ids.push_back(source->id());
    return ids;
}

} // namespace MireloTest

#endif
