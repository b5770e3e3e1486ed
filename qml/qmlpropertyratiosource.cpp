// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlpropertyratiosource.h"

#include <MireloCore/propertyratiosource.h>

using namespace Vantora;

QmlPropertyRatioSource::QmlPropertyRatioSource(QObject *parent)
    : QmlAbstractDataSource(new PropertyRatioSource(nullptr, nullptr, QString()), parent)
{}

PropertyRatioSource *QmlPropertyRatioSource::ratioSource() const
{
    return static_cast<PropertyRatioSource *>(liveSource());
}

QString QmlPropertyRatioSource::sourceId() const
{
    const PropertyRatioSource *source = ratioSource();
    return source ? source->id() : QString();
}

void QmlPropertyRatioSource::setSourceId(const QString &id)
{
    PropertyRatioSource *source = ratioSource();
    if (!source || source->id() == id)
        return;
    source->setId(id);
    Q_EMIT changed();
}

QString QmlPropertyRatioSource::name() const
{
    const PropertyRatioSource *source = ratioSource();
    return source ? source->name() : QString();
}

void QmlPropertyRatioSource::setName(const QString &name)
{
    PropertyRatioSource *source = ratioSource();
    if (!source || source->name() == name)
        return;
    source->setName(name);
    Q_EMIT changed();
}

QString QmlPropertyRatioSource::description() const
{
    const PropertyRatioSource *source = ratioSource();
    return source ? source->description() : QString();
}

void QmlPropertyRatioSource::setDescription(const QString &description)
{
    PropertyRatioSource *source = ratioSource();
    if (!source || source->description() == description)
        return;
    source->setDescription(description);
    Q_EMIT changed();
}

QObject *QmlPropertyRatioSource::object() const
{
    const PropertyRatioSource *source = ratioSource();
    return source ? source->object() : nullptr;
}

void QmlPropertyRatioSource::setObject(QObject *object)
{
    PropertyRatioSource *source = ratioSource();
    if (!source || source->object() == object)
        return;
    source->setObject(object);
    Q_EMIT changed();
}

QString QmlPropertyRatioSource::propertyName() const
{
    const PropertyRatioSource *source = ratioSource();
    return source ? source->propertyName() : QString();
}

void QmlPropertyRatioSource::setPropertyName(const QString &name)
{
    PropertyRatioSource *source = ratioSource();
    if (!source || source->propertyName() == name)
        return;
    source->setPropertyName(name);
    Q_EMIT changed();
}

void QmlPropertyRatioSource::addValueMapping(const QVariant &value, const QString &name)
{
    if (PropertyRatioSource *source = ratioSource())
        source->addValueMapping(value, name);
}
