// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/propertyratiosource.h>

#include "propertyratiosource_p.h"
#include "common/logging_p.h"

#include <QtCore/QScopeGuard>

#include <cstring>

using namespace Vantora;

PropertyRatioSourcePrivate::PropertyRatioSourcePrivate()
    : monitor(std::make_unique<SignalMonitor>(this))
{}

PropertyRatioSourcePrivate::~PropertyRatioSourcePrivate() = default;

void PropertyRatioSourcePrivate::attachToProperty()
{
    const auto prepared = qScopeGuard([this] { prepareReading(); });
    QObject::disconnect(notifyConnection);
    QObject::disconnect(destroyedConnection);
    if (!object || propertyName.isEmpty())
        return;

    const QMetaObject *metaObject = object->metaObject();
    const int index = metaObject->indexOfProperty(propertyName.constData());
    if (index < 0) {
        qCWarning(Log) << "Property" << propertyName << "not found in" << object.data() << "!";
        return;
    }
    property = metaObject->property(index);
    // Close the last value's interval when the object goes, so that no later time is credited
    // to it. Without reading the property: a widget emits this from its destructor, after its
    // subclasses are gone.
    destroyedConnection =
        QObject::connect(object.data(), &QObject::destroyed, monitor.get(), [this] { record(QString()); });
    if (!property.hasNotifySignal()) {
        qCWarning(Log) << "Property" << propertyName << "has no notification signal!";
        return;
    }

    notifyConnection =
        QObject::connect(object.data(), property.notifySignal(), monitor.get(), SignalMonitor::propertyChangedSlot());
    restartClock();
    // Sample on the next pass of the event loop, not while the source is still being set up.
    QMetaObject::invokeMethod(monitor.get(), &SignalMonitor::propertyChanged, Qt::QueuedConnection);
}

void PropertyRatioSourcePrivate::prepareReading()
{
    // A failed lookup on a new object keeps the property of an earlier one, which must not
    // be read from an object of an unrelated class.
    propertyFitsObject = object && property.isValid() && object->metaObject()->inherits(property.enclosingMetaObject());
    const QMetaType type = property.metaType();
    const auto notPlain = QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::IsPointer
                          | QMetaType::PointerToQObject | QMetaType::PointerToGadget
                          | QMetaType::TrackingPointerToQObject | QMetaType::WeakPointerToQObject
                          | QMetaType::SharedPointerToQObject;
    const bool plain = propertyFitsObject && type.isValid() && !(type.flags() & notPlain)
                       && type.sizeOf() <= qsizetype(sizeof(PlainValue))
                       && type.alignOf() <= qsizetype(alignof(PlainValue));
    plainType = plain ? type : QMetaType();
    propertyIndex = property.propertyIndex();
    mappedValues.clear();
}

void PropertyRatioSourcePrivate::addValueMapping(const QVariant &value, const QString &text)
{
    mappedValues.clear();
    for (auto &mapping : valueMappings) {
        if (mapping.first == value) {
            mapping.second = text;
            return;
        }
    }
    valueMappings.append({value, text});
}

QString PropertyRatioSourcePrivate::sampledValue()
{
    if (!object || !propertyFitsObject)
        return mapValue(QVariant());
    if (plainType.isValid())
        return readPlainValue();
    return mapValue(property.read(object.data()));
}

/* Reads the property as QMetaProperty::read() does, into plain bytes rather than a
 * QVariant, and maps it once per value: a property changes among a few values, and its
 * text depends on nothing but its bytes. */
QString PropertyRatioSourcePrivate::readPlainValue()
{
    PlainValue value{};
    QVariant answered;
    int status = -1;
    void *argv[] = {value.bytes, &answered, &status};
    QMetaObject::metacall(object.data(), QMetaObject::ReadProperty, propertyIndex, argv);
    // A meta-object of its own may answer in the QVariant instead, or point to its value.
    if (status != -1)
        return mapValue(answered);
    if (argv[0] != value.bytes)
        std::memcpy(value.bytes, argv[0], size_t(plainType.sizeOf()));

    // The bytes past the value's own stay zero, so whole buffers compare.
    for (const MappedValue &mapped : std::as_const(mappedValues)) {
        if (std::memcmp(mapped.value.bytes, value.bytes, sizeof(value.bytes)) == 0)
            return mapped.text;
    }
    const QString text = mapValue(QVariant(plainType, value.bytes));
    if (mappedValues.size() < mappedValuesKept)
        mappedValues.append(MappedValue{value, text});
    return text;
}

QString PropertyRatioSourcePrivate::mapValue(const QVariant &value) const
{
    for (const auto &mapping : valueMappings) {
        if (mapping.first == value)
            return mapping.second;
    }
    return value.toString();
}

/*!
    \class Vantora::PropertyRatioSource
    \inmodule MireloCore
    \inheaderfile MireloCore/propertyratiosource.h
    \ingroup mirelo-sources
    \brief Reports how the running time is shared among the values of one property of one
    object.

    The source watches a property that has a notification signal, such as the view mode
    or the tool in use, and credits the seconds between two changes to the value that
    was current. Intervals of a second or less are not counted, nor is the time spent in
    a value whose text is empty. The seconds are kept in the source's settings group,
    per value text, and cleared after each successful submission, so each report covers
    the time since the previous one.

    The report carries, under the source's identifier, one object per value text, each
    holding the value's share of the total time under \c property, a number between 0
    and 1:

    \code
    "viewMode": {"icons": {"property": 0.25}, "list": {"property": 0.75}}
    \endcode

    Values are reported by their QVariant::toString() text unless addValueMapping() gives
    them a text of the application's choice:

    \snippet snippets/ratiosources.cpp property ratio

    The source is sent from the telemetry mode \l{Provider::}{DetailedUsageStatistics}
    on. Give it a description with setDescription(): a source without one is never
    reported. The watched object is not owned; once it is destroyed the source stops
    counting and keeps what it counted. The object must live in the provider's thread
    or deliver its notifications to it.

    \sa SelectionRatioSource, {PropertyRatioSource}{PropertyRatioSource in QML}
*/

/*!
    Creates a source with the identifier \a id that watches the property
    \a propertyName of \a object.

    The first value is sampled on the next pass of the event loop. \a object and
    \a propertyName may be null and empty and be set later with setObject() and
    setPropertyName(). A property that the object does not have, or one without a
    notification signal, is reported as a warning; a property without a notification
    signal is sampled only when a report is made.
*/

PropertyRatioSource::PropertyRatioSource(QObject *object, const char *propertyName, const QString &id)
    : AbstractDataSource(id, Provider::DetailedUsageStatistics, new PropertyRatioSourcePrivate)
{
    Q_D(PropertyRatioSource);
    d->object = object;
    d->propertyName = propertyName;
    d->attachToProperty();
}

/*!
    Returns the watched object, or \c nullptr if there is none or it was destroyed.
    \sa setObject()
*/

QObject *PropertyRatioSource::object() const
{
    Q_D(const PropertyRatioSource);
    return d->object.data();
}

/*!
    Watches the property of \a object from now on. The time since the last change is
    not credited to any value.
    \sa object()
*/

void PropertyRatioSource::setObject(QObject *object)
{
    Q_D(PropertyRatioSource);
    if (d->object == object)
        return;
    d->object = object;
    d->attachToProperty();
}

/*!
    Returns the name of the watched property.
    \sa setPropertyName()
*/

QString PropertyRatioSource::propertyName() const
{
    Q_D(const PropertyRatioSource);
    return QString::fromUtf8(d->propertyName);
}

/*!
    Watches the property called \a name from now on. The time since the last change is
    not credited to any value.
    \sa propertyName()
*/

void PropertyRatioSource::setPropertyName(const QString &name)
{
    Q_D(PropertyRatioSource);
    const QByteArray utf8 = name.toUtf8();
    if (d->propertyName == utf8)
        return;
    d->propertyName = utf8;
    d->attachToProperty();
}

/*!
    Reports the property value \a value under \a text. Mapping a value again replaces
    its text. A value without a mapping is reported by its QVariant::toString() text.
*/

void PropertyRatioSource::addValueMapping(const QVariant &value, const QString &text)
{
    Q_D(PropertyRatioSource);
    d->addValueMapping(value, text);
}

/*!
    \reimp
    Returns the name given with setName(); empty until then.
*/

QString PropertyRatioSource::name() const
{
    Q_D(const PropertyRatioSource);
    return d->name;
}

/*!
    Sets the source's user-visible title to \a name, as given; it is not translated.
    \sa name()
*/

void PropertyRatioSource::setName(const QString &name)
{
    Q_D(PropertyRatioSource);
    d->name = name;
}

/*!
    \reimp
    Returns the description given with setDescription(); empty until then, and a source
    without a description is never reported.
*/

QString PropertyRatioSource::description() const
{
    Q_D(const PropertyRatioSource);
    return d->description;
}

/*!
    Sets the sentence that tells the user what the source reports to \a description,
    as given; it is not translated.
    \sa description()
*/

void PropertyRatioSource::setDescription(const QString &description)
{
    Q_D(PropertyRatioSource);
    d->description = description;
}

/*!
    \reimp
    Credits the time up to now to the current value and returns the share of each value
    text in the time counted: an empty map while no second was counted.
*/

QVariant PropertyRatioSource::data()
{
    Q_D(PropertyRatioSource);
    return d->data();
}

/*!
    \reimp
*/

void PropertyRatioSource::loadImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->load(settings);
}

/*!
    \reimp
*/

void PropertyRatioSource::storeImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->store(settings);
}

/*!
    \reimp
*/

void PropertyRatioSource::resetImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->reset(settings);
}
