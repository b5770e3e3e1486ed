// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlabstractdatasource.h"

#include <MireloCore/abstractdatasource.h>

using namespace Vantora;

/*!
    \qmltype AbstractDataSource
    \inqmlmodule org.nordra.mirelo
    \brief The base of every data-source element.

    AbstractDataSource cannot be created; it is the element type of
    \l{Provider::sources}{Provider.sources} and the base of the built-in sources
    (ApplicationVersionSource, CompilerInfoSource, CpuInfoSource, LocaleInfoSource,
    OpenGLInfoSource, PlatformInfoSource, QPAInfoSource, QtVersionSource,
    ScreenInfoSource, StartCountSource, UsageTimeSource) and of PropertySource and
    PropertyRatioSource.

    A source element takes effect when it is placed in a Provider, which takes its source
    over and reports it. Destroying the element afterwards leaves the source with the
    provider.

    \sa Vantora::AbstractDataSource
*/

/*!
    \qmlproperty enumeration AbstractDataSource::mode

    The lowest telemetry mode at which the source is reported, one of the values of
    \l{Provider::telemetryMode}{Provider.telemetryMode}, such as
    \c Provider.BasicUsageStatistics. Each source has its own default.
*/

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
