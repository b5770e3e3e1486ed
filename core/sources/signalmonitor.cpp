// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "signalmonitor_p.h"

#include "propertyratiosource_p.h"

using namespace Vantora;

// Relays a notification signal to the private source object as a value change, through a pointer
// it does not own.
SignalMonitor::SignalMonitor(PropertyRatioSourcePrivate *source)
    : source(source)
{}

QMetaMethod SignalMonitor::propertyChangedSlot()
{
    // Looked up once, on the first call.
    static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("propertyChanged()"));
    return slot;
}

void SignalMonitor::propertyChanged()
{
    source->recordValueChange();
}
