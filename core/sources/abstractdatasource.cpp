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

/*!
    \class Vantora::AbstractDataSource
    \inmodule MireloCore
    \inheaderfile MireloCore/abstractdatasource.h
    \ingroup mirelo-core
    \brief The base of everything that contributes a value to the report.

    A data source has an identifier, which is its key in the report and names its group
    in the settings; the lowest telemetry mode at which it may be sent; an active flag
    that the user controls; a name and a description that tell the user what it reports;
    and a value produced on demand by data(). The value is a QVariantMap with string
    keys, sent as a JSON object, or a QVariantList of such maps, sent as a JSON array.

    The provider reports a source when the user's telemetry mode is at least the
    source's telemetryMode(), the source is active, and it has an identifier and a
    description. Hand a source to Provider::addDataSource(), which takes ownership of it.

    A source of your own overrides name(), description() and data(), and, if it keeps
    state between runs, loadImpl(), storeImpl() and resetImpl():

    \snippet snippets/customsource.h declaration
    \snippet snippets/customsource.cpp constructor
    \snippet snippets/customsource.cpp texts
    \snippet snippets/customsource.cpp data
    \snippet snippets/customsource.cpp settings

    The report then carries, under \c openDocuments, an object such as
    \c{{"most": 4, "open": 2}}.

    Sources are used on the provider's thread, which is the GUI thread.

    \sa {Telemetry Modes and What Each Sends}
*/

/*!
    Creates a data source with the identifier \a id that is reported from the telemetry
    mode \a mode on.

    The identifier is the source's key in the report and in the settings; give every
    source a distinct one.
*/

AbstractDataSource::AbstractDataSource(const QString &id, Provider::TelemetryMode mode)
    : AbstractDataSource(id, mode, nullptr)
{}

/*!
    \internal
*/

AbstractDataSource::AbstractDataSource(const QString &id, Provider::TelemetryMode mode, AbstractDataSourcePrivate *dd)
    : d_ptr(dd ? dd : new AbstractDataSourcePrivate)
{
    d_ptr->id = id;
    d_ptr->mode = mode;
}

/*!
    Destroys the data source. A source registered with a provider is destroyed by the
    provider.
*/

AbstractDataSource::~AbstractDataSource()
{
    delete d_ptr;
}

/*!
    Returns the short, translated title of the source that settings pages show, such as
    "Usage time". The default implementation returns an empty string.
*/

QString AbstractDataSource::name() const
{
    return QString();
}

/*!
    Returns the identifier: the source's key in the report and the name of its group
    in the settings (\c Source- followed by the identifier).
    \sa setId()
*/

QString AbstractDataSource::id() const
{
    return d_ptr->id;
}

/*!
    Sets the identifier to \a id. Set it before the source is handed to a provider,
    which files the source under the identifier it has then.
    \sa id()
*/

void AbstractDataSource::setId(const QString &id)
{
    d_ptr->id = id;
}

/*!
    Returns the lowest telemetry mode at which the source is reported. A source set to
    \l{Provider::}{NoTelemetry} reads as \l{Provider::}{DetailedUsageStatistics}: no
    source is ever sent when the user shares nothing.
    \sa setTelemetryMode()
*/

Provider::TelemetryMode AbstractDataSource::telemetryMode() const
{
    return d_ptr->mode == Provider::NoTelemetry ? Provider::DetailedUsageStatistics : d_ptr->mode;
}

/*!
    Sets the lowest telemetry mode at which the source is reported to \a mode, for
    example to send a source in a lower mode than its default.
    \sa telemetryMode()
*/

void AbstractDataSource::setTelemetryMode(Provider::TelemetryMode mode)
{
    d_ptr->mode = mode;
}

/*!
    Returns whether the source is reported; \c true unless the user switched it off.
    \sa setActive()
*/

bool AbstractDataSource::isActive() const
{
    return d_ptr->active;
}

/*!
    Switches the source on or off, as \a active says. An inactive source is left out of
    every report from the next one on; the flag is kept in the settings by the
    provider's next store().
    \sa isActive()
*/

void AbstractDataSource::setActive(bool active)
{
    d_ptr->active = active;
}

/*!
    Restores the active flag from \a settings, then calls loadImpl().

    The provider calls this when the source is added and whenever it loads its settings,
    with \a settings positioned in the source's own group. The active flag is kept in
    the subgroup \c dataSourceCommonSettings, which a source must not use itself.
*/

void AbstractDataSource::load(QSettings *settings)
{
    d_ptr->active = Settings::readBool(*settings, activeStateKey, true);
    loadImpl(settings);
}

/*!
    Writes the active flag to \a settings, then calls storeImpl(). The provider calls
    this when it stores, at the latest when the application quits.
*/

void AbstractDataSource::store(QSettings *settings)
{
    settings->setValue(activeStateKey, d_ptr->active);
    storeImpl(settings);
}

/*!
    Calls resetImpl() with \a settings. The provider calls this after every successful
    submission, so that the next report covers a new period. The active flag is left as
    it is.
*/

void AbstractDataSource::reset(QSettings *settings)
{
    resetImpl(settings);
}

/*!
    Restores the source's own state from \a settings, which is positioned in the
    source's group. The default implementation does nothing.
    \sa load()
*/

void AbstractDataSource::loadImpl(QSettings *) {}

/*!
    Writes the source's own state to \a settings, which is positioned in the source's
    group. The default implementation does nothing.
    \sa store()
*/

void AbstractDataSource::storeImpl(QSettings *) {}

/*!
    Clears what the source has reported, so that counters start afresh; \a settings is
    positioned in the source's group. The default implementation does nothing.
    \sa reset()
*/

void AbstractDataSource::resetImpl(QSettings *) {}

/*!
    \fn QString Vantora::AbstractDataSource::description() const

    Returns a translated sentence that tells the user what the source reports, such as
    "The total amount of time the application has been used." Settings pages and the
    audit log show it. A source with an empty description is never reported.
*/

/*!
    \fn QVariant Vantora::AbstractDataSource::data()

    Returns the source's current value: a QVariantMap with string keys, sent as a JSON
    object, or a QVariantList of such maps, sent as a JSON array. Any other value, an
    invalid QVariant included, leaves the source out of that report.

    The provider calls it whenever it assembles a report or the audit log, and when a
    survey's target names the source. It is not const, since a source may update its
    bookkeeping when it is sampled.
*/
