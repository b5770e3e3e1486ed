// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlabstractdatasource.h"

#include <MireloCore/abstractdatasource.h>

using namespace Vantora;

QmlAbstractDataSource::QmlAbstractDataSource(AbstractDataSource *source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{}

QmlAbstractDataSource::~QmlAbstractDataSource()
{
    // A source no provider took over would otherwise never be released.
    if (!m_handedOver)
        delete m_source;
}

AbstractDataSource *QmlAbstractDataSource::source() const
{
    return m_source;
}

Provider::TelemetryMode QmlAbstractDataSource::telemetryMode() const
{
    const AbstractDataSource *source = liveSource();
    return source ? source->telemetryMode() : Provider::NoTelemetry;
}

void QmlAbstractDataSource::setTelemetryMode(Provider::TelemetryMode mode)
{
    AbstractDataSource *source = liveSource();
    if (!source || source->telemetryMode() == mode)
        return;
    source->setTelemetryMode(mode);
    Q_EMIT telemetryModeChanged();
}

bool QmlAbstractDataSource::isHandedOver() const
{
    return m_handedOver;
}

Provider *QmlAbstractDataSource::owner() const
{
    return m_owner;
}

void QmlAbstractDataSource::handOverTo(Provider *provider)
{
    Q_ASSERT(!m_handedOver);
    m_handedOver = true;
    m_owner = provider;
}

AbstractDataSource *QmlAbstractDataSource::liveSource() const
{
    return m_handedOver && !m_owner ? nullptr : m_source;
}
