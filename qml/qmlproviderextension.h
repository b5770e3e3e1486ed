// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLPROVIDEREXTENSION_H
#define MIRELOQML_QMLPROVIDEREXTENSION_H

#include "qmlabstractdatasource.h"

#include <MireloCore/provider.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtQml/QQmlListProperty>

#include <optional>

namespace Vantora {

/*! What a Provider element has beyond the provider's own properties: the `sources` list,
 *  which hands each appended source element's source to the provider, exactly once.
 *
 *  It also stands in for the user's two choices, `telemetryMode` and `surveyInterval`.
 *  QML applies an element's properties in no order a document can rely on, and setting
 *  the product identifier reloads both choices from that product's settings; so the
 *  choices a document gives are held back until the document is complete and applied
 *  then, after the product identifier, whatever their order in the document.
 */
class QmlProviderExtension : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "sources")
    Q_PROPERTY(QQmlListProperty<Vantora::QmlAbstractDataSource> sources READ sources)
    Q_PROPERTY(Vantora::Provider::TelemetryMode telemetryMode READ telemetryMode WRITE setTelemetryMode NOTIFY
                   telemetryModeChanged)
    Q_PROPERTY(int surveyInterval READ surveyInterval WRITE setSurveyInterval NOTIFY surveyIntervalChanged)
public:
    explicit QmlProviderExtension(QObject *parent);

    QQmlListProperty<QmlAbstractDataSource> sources();

    Provider::TelemetryMode telemetryMode() const;
    void setTelemetryMode(Provider::TelemetryMode mode);
    int surveyInterval() const;
    void setSurveyInterval(int days);

Q_SIGNALS:
    void telemetryModeChanged();
    void surveyIntervalChanged();

private Q_SLOTS:
    void applyHeldChoices();
    //! Hands over the waiting sources, in order, up to the first without an identifier.
    void handOverWaiting();
    void forgetWrapper(QObject *wrapper);

private:
    void append(QmlAbstractDataSource *wrapper);
    void handOver(QmlAbstractDataSource *wrapper);

    static void appendSource(QQmlListProperty<QmlAbstractDataSource> *list, QmlAbstractDataSource *wrapper);
    static qsizetype sourceCount(QQmlListProperty<QmlAbstractDataSource> *list);
    static QmlAbstractDataSource *sourceAt(QQmlListProperty<QmlAbstractDataSource> *list, qsizetype index);
    static void clearSources(QQmlListProperty<QmlAbstractDataSource> *list);

    Provider *const provider;
    QList<QmlAbstractDataSource *> wrappers;
    //! Listed before the document was complete without an identifier, which a binding
    //! gives later, and every source listed after the first of them; in document order.
    QList<QmlAbstractDataSource *> awaitingHandOver;
    std::optional<Provider::TelemetryMode> heldTelemetryMode;
    std::optional<int> heldSurveyInterval;
    bool complete = false;
};

} // namespace Vantora

#endif
