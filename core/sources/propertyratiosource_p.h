// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_PROPERTYRATIOSOURCE_P_H
#define MIRELOCORE_PROPERTYRATIOSOURCE_P_H

#include "ratioaccounting_p.h"
#include "signalmonitor_p.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>

#include <cstddef>
#include <memory>
#include <utility>

namespace Vantora {

class PropertyRatioSourcePrivate : public RatioAccounting
{
public:
    PropertyRatioSourcePrivate();
    ~PropertyRatioSourcePrivate() override;

    //! Resolves the property on the object and listens to its notification signal.
    void attachToProperty();
    void addValueMapping(const QVariant &value, const QString &text);

    QString name;
    QPointer<QObject> object;
    QByteArray propertyName;
    const std::unique_ptr<SignalMonitor> monitor;
    QMetaProperty property;
    //! The object and property watched now; an earlier object no longer triggers samples.
    QMetaObject::Connection notifyConnection;
    QMetaObject::Connection destroyedConnection;
    QList<std::pair<QVariant, QString>> valueMappings;

protected:
    //! The property's value now, through the value mappings.
    QString sampledValue() override;

private:
    //! A value of a plain type: at most 16 bytes, neither constructed nor destroyed, no pointer.
    struct PlainValue
    {
        alignas(std::max_align_t) unsigned char bytes[16];
    };
    struct MappedValue
    {
        PlainValue value;
        QString text;
    };
    static constexpr qsizetype mappedValuesKept = 16;

    //! Decides how the property is read from the object now watched.
    void prepareReading();
    QString readPlainValue();
    QString mapValue(const QVariant &value) const;

    //! Whether the resolved property belongs to the watched object's class.
    bool propertyFitsObject = false;
    //! The property's type when it is plain, so that it is read without a QVariant; else invalid.
    QMetaType plainType;
    //! The property's index among all of its class's, looked up once.
    int propertyIndex = -1;
    //! The texts of the plain values seen so far, found by their bytes.
    QVarLengthArray<MappedValue, 4> mappedValues;
};

} // namespace Vantora

#endif
