// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include <MireloCore/abstractdatasource.h>

#include "abstractdatasource_p.h"
#include "common/settings_p.h"
#include "common/usagecounters_p.h"

#include <QtCore/QSettings>

using namespace Vantora;

namespace {
// A key with its group, rather than entering and leaving the group for one value.
const auto activeStateKey = QStringLiteral("dataSourceCommonSettings/activeState");
} // namespace

AbstractDataSourcePrivate::~AbstractDataSourcePrivate() = default;

void Vantora::handUsageCounters(AbstractDataSource *source, const UsageCounters *counters)
{
    AbstractDataSourcePrivate::get(source)->setCounters(counters);
}

AbstractDataSource::AbstractDataSource(const QString &id, Provider::TelemetryMode mode)
    : AbstractDataSource(id, mode, nullptr)
{}

AbstractDataSource::AbstractDataSource(const QString &id, Provider::TelemetryMode mode, AbstractDataSourcePrivate *dd)
    : d_ptr(dd ? dd : new AbstractDataSourcePrivate)
{
    d_ptr->id = id;
    d_ptr->mode = mode;
}

AbstractDataSource::~AbstractDataSource()
{
    delete d_ptr;
}

QString AbstractDataSource::name() const
{
    return QString();
}

QString AbstractDataSource::id() const
{
    return d_ptr->id;
}

void AbstractDataSource::setId(const QString &id)
{
    d_ptr->id = id;
}

Provider::TelemetryMode AbstractDataSource::telemetryMode() const
{
    return d_ptr->mode == Provider::NoTelemetry ? Provider::DetailedUsageStatistics : d_ptr->mode;
}

void AbstractDataSource::setTelemetryMode(Provider::TelemetryMode mode)
{
    d_ptr->mode = mode;
}

bool AbstractDataSource::isActive() const
{
    return d_ptr->active;
}

void AbstractDataSource::setActive(bool active)
{
    d_ptr->active = active;
}

void AbstractDataSource::load(QSettings *settings)
{
    d_ptr->active = Settings::readBool(*settings, activeStateKey, true);
    loadImpl(settings);
}

void AbstractDataSource::store(QSettings *settings)
{
    settings->setValue(activeStateKey, d_ptr->active);
    storeImpl(settings);
}

void AbstractDataSource::reset(QSettings *settings)
{
    resetImpl(settings);
}

void AbstractDataSource::loadImpl(QSettings *) {}

void AbstractDataSource::storeImpl(QSettings *) {}

void AbstractDataSource::resetImpl(QSettings *) {}
