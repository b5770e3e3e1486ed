// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "usagecountersource_p.h"

QVariant Vantora::UsageCounterSourcePrivate::value() const
{
    if (!counters)
        return QVariant();
    return QVariantMap{{QStringLiteral("value"), (counters->*counter)()}};
}
