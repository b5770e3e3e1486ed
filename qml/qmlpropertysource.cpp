// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlpropertysource.h"

#include "custompropertysource.h"

#include <QtQml/QJSValue>

using namespace Vantora;

QmlPropertySource::QmlPropertySource(QObject *parent)
    : QmlAbstractDataSource(new CustomPropertySource, parent)
{}

CustomPropertySource *QmlPropertySource::customSource() const
{
    return static_cast<CustomPropertySource *>(liveSource());
}

QString QmlPropertySource::sourceId() const
{
    const CustomPropertySource *source = customSource();
    return source ? source->id() : QString();
}

void QmlPropertySource::setSourceId(const QString &id)
{
    CustomPropertySource *source = customSource();
    if (!source || source->id() == id)
        return;
    source->setId(id);
    Q_EMIT idChanged(id);
}

QString QmlPropertySource::name() const
{
    const CustomPropertySource *source = customSource();
    return source ? source->name() : QString();
}

void QmlPropertySource::setName(const QString &name)
{
    CustomPropertySource *source = customSource();
    if (!source || source->name() == name)
        return;
    source->setName(name);
    Q_EMIT nameChanged(name);
}

QString QmlPropertySource::description() const
{
    const CustomPropertySource *source = customSource();
    return source ? source->description() : QString();
}

void QmlPropertySource::setDescription(const QString &description)
{
    CustomPropertySource *source = customSource();
    if (!source || source->description() == description)
        return;
    source->setDescription(description);
    Q_EMIT descriptionChanged(description);
}

QVariant QmlPropertySource::data() const
{
    CustomPropertySource *source = customSource();
    return source ? source->data() : QVariant();
}

void QmlPropertySource::setData(const QVariant &data)
{
    CustomPropertySource *source = customSource();
    if (!source)
        return;
    // QML hands JS objects and arrays over wrapped; stored as they come, they would be
    // reported as empty objects.
    const QVariant plain = data.metaType() == QMetaType::fromType<QJSValue>()
                               ? data.value<QJSValue>().toVariant(QJSValue::ConvertJSObjects)
                               : data;
    if (source->data() == plain)
        return;
    source->setData(plain);
    Q_EMIT dataChanged(plain);
}
