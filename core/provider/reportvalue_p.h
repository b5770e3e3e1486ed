#ifndef MIRELOCORE_REPORTVALUE_P_H
#define MIRELOCORE_REPORTVALUE_P_H

#include <QtCore/QJsonValue>
#include <QtCore/QVariant>

namespace Vantora {

//! A source's value as it goes into a report: a JSON object from a map, a JSON array from
//! a list, and an undefined value for anything else.
QJsonValue reportValue(const QVariant &value);

}

#endif
