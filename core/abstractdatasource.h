// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOCORE_ABSTRACTDATASOURCE_H
#define MIRELOCORE_ABSTRACTDATASOURCE_H

#include <MireloCore/mirelocore_export.h>
#include <MireloCore/provider.h>

#include <QtCore/QString>
#include <QtCore/QVariant>

class QSettings;

namespace Vantora {

class AbstractDataSourcePrivate;

/*! Base of everything that contributes a value to the report.
 *  A source has an identifier (its key in the report and in the settings), the lowest
 *  telemetry mode at which it may be sent, an active flag the user controls, and a value
 *  produced on demand: a QVariantMap, or a QVariantList of maps.
 */
class MIRELOCORE_EXPORT AbstractDataSource
{
public:
    explicit AbstractDataSource(const QString &id = QString(),
                                Provider::TelemetryMode mode = Provider::DetailedUsageStatistics);
    virtual ~AbstractDataSource();

    //! Short user-visible title; empty unless a subclass provides one.
    virtual QString name() const;
    //! User-visible sentence explaining what the source reports.
    virtual QString description() const = 0;
    //! The current value; not const, since sampling may update bookkeeping.
    virtual QVariant data() = 0;

    QString id() const;
    void setId(const QString &id);

    //! The lowest mode at which the source is reported; NoTelemetry reads as DetailedUsageStatistics.
    Provider::TelemetryMode telemetryMode() const;
    void setTelemetryMode(Provider::TelemetryMode mode);

    bool isActive() const;
    void setActive(bool active);

    //! \a settings is positioned in the source's own group.
    void load(QSettings *settings);
    void store(QSettings *settings);
    void reset(QSettings *settings);

protected:
    AbstractDataSource(const QString &id, Provider::TelemetryMode mode, AbstractDataSourcePrivate *dd);

    virtual void loadImpl(QSettings *settings);
    virtual void storeImpl(QSettings *settings);
    virtual void resetImpl(QSettings *settings);

    AbstractDataSourcePrivate *const d_ptr;

private:
    friend class AbstractDataSourcePrivate;
    Q_DISABLE_COPY(AbstractDataSource)
    Q_DECLARE_PRIVATE(AbstractDataSource)
};

} // namespace Vantora

#endif
