// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLABSTRACTDATASOURCE_H
#define MIRELOQML_QMLABSTRACTDATASOURCE_H

#include <MireloCore/provider.h>

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace Vantora {

class AbstractDataSource;

/*! A QML element standing for one core data source. The wrapper keeps its source only
 *  until a provider takes it over (see QmlProviderExtension); from then on the provider
 *  owns and deletes it, and the wrapper merely forwards the telemetry mode.
 */
class QmlAbstractDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        Vantora::Provider::TelemetryMode mode READ telemetryMode WRITE setTelemetryMode NOTIFY telemetryModeChanged)
public:
    QmlAbstractDataSource(AbstractDataSource *source, QObject *parent);
    ~QmlAbstractDataSource() override;

    AbstractDataSource *source() const;

    Provider::TelemetryMode telemetryMode() const;
    void setTelemetryMode(Provider::TelemetryMode mode);

    //! Whether a provider took the source over; it may have been destroyed since.
    bool isHandedOver() const;
    //! The provider that took the source over, while it lives.
    Provider *owner() const;
    //! Records that \a provider now owns the source; call once, right before addDataSource.
    void handOverTo(Provider *provider);

Q_SIGNALS:
    void telemetryModeChanged();

protected:
    //! The wrapped source, or null once the provider that owned it has deleted it.
    AbstractDataSource *liveSource() const;

private:
    AbstractDataSource *const m_source;
    QPointer<Provider> m_owner;
    bool m_handedOver = false;
};

} // namespace Vantora

#endif
