// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_SIGNALMONITOR_P_H
#define MIRELOCORE_SIGNALMONITOR_P_H

#include <QtCore/QMetaMethod>
#include <QtCore/QObject>

namespace Vantora {

class PropertyRatioSourcePrivate;

/*! Receives the notification signal of a watched property on behalf of a
 *  PropertyRatioSource, which is not a QObject itself.
 */
class SignalMonitor : public QObject
{
    Q_OBJECT

public:
    explicit SignalMonitor(PropertyRatioSourcePrivate *source);

    //! The slot as a meta-method, for connecting to a notification signal known only at run time.
    static QMetaMethod propertyChangedSlot();

public Q_SLOTS:
    void propertyChanged();

private:
    PropertyRatioSourcePrivate *const source;
};

} // namespace Vantora

#endif
