// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlpropertysource.h"

#include "custompropertysource.h"

#include <QtQml/QJSValue>

using namespace Vantora;

/*!
    \qmltype PropertySource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief A data source whose identifier, texts and value all come from QML.

    Whatever \l data holds when the provider assembles a report is what it sends under
    \l sourceId; keep it current with a binding. The value must be a JavaScript object
    (sent as a JSON object) or an array of objects (sent as a JSON array).

    \qml
    PropertySource {
        sourceId: "documents"
        name: qsTr("Open documents")
        description: qsTr("How many documents are open.")
        mode: Provider.BasicUsageStatistics
        data: ({ "open": editor.documentCount })
    }
    \endqml

    A source without a \l sourceId or a \l description is never reported. Its default
    \l{AbstractDataSource::mode}{mode} is \c Provider.DetailedUsageStatistics.
*/

/*!
    \qmlproperty string PropertySource::sourceId

    The source's key in the report and in the settings. Set it where the source is
    declared: the provider files the source under the identifier it has when it is
    added.
*/

/*!
    \qmlproperty string PropertySource::name

    The short title that settings pages show.
*/

/*!
    \qmlproperty string PropertySource::description

    The sentence that tells the user what the source reports; a source without one is
    never reported.
*/

/*!
    \qmlproperty var PropertySource::data

    The value the source reports: an object, or an array of objects. Anything else, and
    an unset value, leaves the source out of the report.
*/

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
