// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLPROPERTYRATIOSOURCE_H
#define MIRELOQML_QMLPROPERTYRATIOSOURCE_H

#include "qmlabstractdatasource.h"

#include <QtCore/QVariant>

namespace Vantora {

// Configures a PropertyRatioSource from QML and keeps no copy of its values: accessors reach the
// source through ratioSource(), which casts what the base's liveSource() returns. Setters skip an
// unchanged value, so assigning the same one again emits nothing.
class PropertyRatioSource;

//! A PropertyRatioSource configured from QML: which property of which object to watch.
class QmlPropertyRatioSource : public QmlAbstractDataSource
{
    Q_OBJECT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(QObject *object READ object WRITE setObject NOTIFY changed)
    Q_PROPERTY(QString propertyName READ propertyName WRITE setPropertyName NOTIFY changed)
public:
    explicit QmlPropertyRatioSource(QObject *parent = nullptr);

    QString sourceId() const;
    void setSourceId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QObject *object() const;
    void setObject(QObject *object);
    QString propertyName() const;
    void setPropertyName(const QString &name);

    Q_INVOKABLE void addValueMapping(const QVariant &value, const QString &name);

Q_SIGNALS:
    // Shared by the five properties, so a write that changes one of them also re-evaluates
    // bindings to the other four.
    void changed();

private:
    // The cast holds because the constructor gives the base a PropertyRatioSource. On null,
    // getters return empty values and setters do nothing.
    PropertyRatioSource *ratioSource() const;
};

} // namespace Vantora

#endif
