/*
 * Converts a source's value with Qt's own JSON conversions, trying a map before a list and
 * otherwise returning Undefined.
 */
#include "reportvalue_p.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

QJsonValue Vantora::reportValue(const QVariant &value)
{
    if (value.canConvert<QVariantMap>())
        return QJsonObject::fromVariantMap(value.toMap());
    if (value.canConvert<QVariantList>())
        return QJsonArray::fromVariantList(value.toList());
    return QJsonValue(QJsonValue::Undefined);
}
