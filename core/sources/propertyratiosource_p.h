#ifndef MIRELOCORE_PROPERTYRATIOSOURCE_P_H
#define MIRELOCORE_PROPERTYRATIOSOURCE_P_H

#include "abstractdatasource_p.h"
#include "ratioaccounting_p.h"
#include "signalmonitor_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>
#include <utility>

namespace Vantora {

class PropertyRatioSourcePrivate : public AbstractDataSourcePrivate
{
public:
    PropertyRatioSourcePrivate();
    ~PropertyRatioSourcePrivate() override;

    //! Resolves the property on the object and listens to its notification signal.
    void attachToProperty();
    //! Credits the time since the last sample and samples the property anew.
    void recordValueChange();
    QString mapValue(const QVariant &value) const;

    QString name;
    QString description;
    QPointer<QObject> object;
    QByteArray propertyName;
    const std::unique_ptr<SignalMonitor> monitor;
    QMetaProperty property;
    //! The object and property watched now; an earlier object no longer triggers samples.
    QMetaObject::Connection notifyConnection;
    QMetaObject::Connection destroyedConnection;
    RatioAccounting accounting;
    QList<std::pair<QVariant, QString>> valueMappings;

private:
    QVariant readProperty() const;
};

} // namespace Vantora

#endif
