// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "custompropertysource.h"

// Stores a name, description and value and hands them back unchanged, so data() returns an invalid
// QVariant until setData() is called. The base starts with an empty identifier and
// DetailedUsageStatistics as its telemetry mode.
CustomPropertySource::CustomPropertySource()
    : AbstractDataSource(QString(), Vantora::Provider::DetailedUsageStatistics)
{}

QString CustomPropertySource::name() const
{
    return currentName;
}

QString CustomPropertySource::description() const
{
    return currentDescription;
}

QVariant CustomPropertySource::data()
{
    return currentData;
}

void CustomPropertySource::setName(const QString &name)
{
    currentName = name;
}

void CustomPropertySource::setDescription(const QString &description)
{
    currentDescription = description;
}

void CustomPropertySource::setData(const QVariant &data)
{
    currentData = data;
}
