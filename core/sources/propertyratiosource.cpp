#include <MireloCore/propertyratiosource.h>

#include "propertyratiosource_p.h"
#include "common/logging_p.h"

using namespace Vantora;

PropertyRatioSourcePrivate::PropertyRatioSourcePrivate()
    : monitor(std::make_unique<SignalMonitor>(this))
{
}

PropertyRatioSourcePrivate::~PropertyRatioSourcePrivate() = default;

void PropertyRatioSourcePrivate::attachToProperty()
{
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
    destroyedConnection = QObject::connect(object.data(), &QObject::destroyed, monitor.get(),
                                           [this] { accounting.record(QString()); });
    if (!property.hasNotifySignal()) {
        qCWarning(Log) << "Property" << propertyName << "has no notification signal!";
        return;
    }

    notifyConnection = QObject::connect(object.data(), property.notifySignal(), monitor.get(),
                                        SignalMonitor::propertyChangedSlot());
    accounting.sinceLastChange.start();
    // Sample on the next pass of the event loop, not while the source is still being set up.
    QMetaObject::invokeMethod(monitor.get(), &SignalMonitor::propertyChanged, Qt::QueuedConnection);
}

QVariant PropertyRatioSourcePrivate::readProperty() const
{
    // A failed lookup on a new object keeps the property of an earlier one, which must not
    // be read from an object of an unrelated class.
    if (!object || !property.isValid() || !object->metaObject()->inherits(property.enclosingMetaObject()))
        return QVariant();
    return property.read(object.data());
}

void PropertyRatioSourcePrivate::recordValueChange()
{
    accounting.record(mapValue(readProperty()));
}

QString PropertyRatioSourcePrivate::mapValue(const QVariant &value) const
{
    for (const auto &mapping : valueMappings) {
        if (mapping.first == value)
            return mapping.second;
    }
    return value.toString();
}

PropertyRatioSource::PropertyRatioSource(QObject *object, const char *propertyName, const QString &id)
    : AbstractDataSource(id, Provider::DetailedUsageStatistics, new PropertyRatioSourcePrivate)
{
    Q_D(PropertyRatioSource);
    d->object = object;
    d->propertyName = propertyName;
    d->attachToProperty();
}

QObject *PropertyRatioSource::object() const
{
    Q_D(const PropertyRatioSource);
    return d->object.data();
}

void PropertyRatioSource::setObject(QObject *object)
{
    Q_D(PropertyRatioSource);
    if (d->object == object)
        return;
    d->object = object;
    d->attachToProperty();
}

QString PropertyRatioSource::propertyName() const
{
    Q_D(const PropertyRatioSource);
    return QString::fromUtf8(d->propertyName);
}

void PropertyRatioSource::setPropertyName(const QString &name)
{
    Q_D(PropertyRatioSource);
    const QByteArray utf8 = name.toUtf8();
    if (d->propertyName == utf8)
        return;
    d->propertyName = utf8;
    d->attachToProperty();
}

void PropertyRatioSource::addValueMapping(const QVariant &value, const QString &text)
{
    Q_D(PropertyRatioSource);
    for (auto &mapping : d->valueMappings) {
        if (mapping.first == value) {
            mapping.second = text;
            return;
        }
    }
    d->valueMappings.append({value, text});
}

QString PropertyRatioSource::name() const
{
    Q_D(const PropertyRatioSource);
    return d->name;
}

void PropertyRatioSource::setName(const QString &name)
{
    Q_D(PropertyRatioSource);
    d->name = name;
}

QString PropertyRatioSource::description() const
{
    Q_D(const PropertyRatioSource);
    return d->description;
}

void PropertyRatioSource::setDescription(const QString &description)
{
    Q_D(PropertyRatioSource);
    d->description = description;
}

QVariant PropertyRatioSource::data()
{
    Q_D(PropertyRatioSource);
    d->recordValueChange();
    return d->accounting.shares();
}

void PropertyRatioSource::loadImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->accounting.load(settings);
}

void PropertyRatioSource::storeImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->recordValueChange();
    d->accounting.store(settings);
}

void PropertyRatioSource::resetImpl(QSettings *settings)
{
    Q_D(PropertyRatioSource);
    d->accounting.reset(settings);
}
