// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlpropertyratiosource.h"

#include <MireloCore/propertyratiosource.h>

using namespace Vantora;

/*!
    \qmltype PropertyRatioSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports how the running time is shared among the values of a property.

    The element stands for the C++ \l [CPP] {Vantora::PropertyRatioSource}
    {PropertyRatioSource}: it watches \l propertyName of \l object, a property with a
    notification signal, and reports for every value seen its share of the time since the
    last submission. Values are reported by their text, or by the text that
    addValueMapping() gives them.

    \qml
    PropertyRatioSource {
        sourceId: "viewMode"
        description: qsTr("How long each view mode is in use.")
        object: page
        propertyName: "viewMode"
        Component.onCompleted: {
            addValueMapping(0, "list")
            addValueMapping(1, "icons")
        }
    }
    \endqml

    A source without a \l sourceId or a \l description is never reported. Its default
    \l{AbstractDataSource::mode}{mode} is \c Provider.DetailedUsageStatistics.
*/

/*!
    \qmlproperty string PropertyRatioSource::sourceId

    The source's key in the report and in the settings. Set it where the source is
    declared.
*/

/*!
    \qmlproperty string PropertyRatioSource::name

    The short title that settings pages show.
*/

/*!
    \qmlproperty string PropertyRatioSource::description

    The sentence that tells the user what the source reports; a source without one is
    never reported.
*/

/*!
    \qmlproperty QtObject PropertyRatioSource::object

    The object whose property is watched. It is not owned; once it is destroyed the
    source stops counting.
*/

/*!
    \qmlproperty string PropertyRatioSource::propertyName

    The name of the watched property. It needs a notification signal.
*/

/*!
    \qmlmethod void PropertyRatioSource::addValueMapping(var value, string name)

    Reports the property value \a value under the text \a name.
*/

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
