// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLPLUGIN_H
#define MIRELOQML_QMLPLUGIN_H

#include <QtQml/QQmlExtensionPlugin>

namespace Vantora {

//! Registers the module's types with the QML engine when a document imports the module.
class QmlPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface")
public:
    using QQmlExtensionPlugin::QQmlExtensionPlugin;

    void registerTypes(const char *uri) override;
};

} // namespace Vantora

//! Makes the module's versions known to the engine; the types come with the plugin.
Q_DECL_EXPORT void qml_register_types_org_nordra_mirelo();

#endif
