// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLPROPERTYSOURCE_H
#define MIRELOQML_QMLPROPERTYSOURCE_H

#include "qmlabstractdatasource.h"

#include <QtCore/QVariant>

class CustomPropertySource;

namespace Vantora {

/*! A data source declared in QML: identifier, texts and value all come from QML, and
 *  the provider reports whatever `data` holds when it assembles a report.
 */
class QmlPropertySource : public QmlAbstractDataSource
{
    Q_OBJECT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QVariant data READ data WRITE setData NOTIFY dataChanged)
public:
    explicit QmlPropertySource(QObject *parent = nullptr);

    QString sourceId() const;
    void setSourceId(const QString &id);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);
    QVariant data() const;
    //! Stores a JS object or array as a plain map or list, as a report value must be.
    void setData(const QVariant &data);

Q_SIGNALS:
    void idChanged(const QString &id);
    void nameChanged(const QString &name);
    void descriptionChanged(const QString &description);
    void dataChanged(const QVariant &data);

private:
    CustomPropertySource *customSource() const;
};

} // namespace Vantora

#endif
