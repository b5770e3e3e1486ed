// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "common/telemetrymode_p.h"

#include <QtCore/QMetaEnum>

QString Vantora::telemetryModeKey(Provider::TelemetryMode mode)
{
    return QString::fromLatin1(QMetaEnum::fromType<Provider::TelemetryMode>().valueToKey(mode));
}

// QMetaEnum::keyToValue() also takes scoped names and stops at a NUL.
int Vantora::telemetryModeFromKey(const QString &key)
{
    const QMetaEnum modes = QMetaEnum::fromType<Provider::TelemetryMode>();
    for (int i = 0; i < modes.keyCount(); ++i) {
        if (key == QLatin1String(modes.key(i)))
            return modes.value(i);
    }
    return -1;
}
