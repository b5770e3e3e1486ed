// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlproviderextension.h"

#include "logging_p.h"

#include <MireloCore/abstractdatasource.h>

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <utility>

using namespace Vantora;

namespace {

//! Calls \a slot of \a receiver once the QML document creating \a object is complete.
bool connectToCompletion(QObject *object, QObject *receiver, const char *slot)
{
    QObject *attached = qmlAttachedPropertiesObject<QQmlComponent>(object, true);
    if (!attached)
        return false;
    const QMetaMethod completed = attached->metaObject()->method(attached->metaObject()->indexOfSignal("completed()"));
    const QMetaMethod apply = receiver->metaObject()->method(receiver->metaObject()->indexOfMethod(slot));
    return bool(QObject::connect(attached, completed, receiver, apply));
}

} // namespace

QmlProviderExtension::QmlProviderExtension(QObject *parent)
    : QObject(parent)
    , provider(qobject_cast<Provider *>(parent))
{
    Q_ASSERT(provider);
    connect(provider, &Provider::telemetryModeChanged, this, &QmlProviderExtension::telemetryModeChanged);
    connect(provider, &Provider::surveyIntervalChanged, this, &QmlProviderExtension::surveyIntervalChanged);

    // The engine creates the extension when one of its properties is first touched. While
    // a document creates the provider, the document's completion applies the held choices.
    // An extension first touched by code after that never sees a completion: it holds
    // what is written to it until the next turn of the event loop.
    connectToCompletion(provider, this, "applyHeldChoices()");
    QMetaObject::invokeMethod(this, &QmlProviderExtension::applyHeldChoices, Qt::QueuedConnection);
}

QQmlListProperty<QmlAbstractDataSource> QmlProviderExtension::sources()
{
    return QQmlListProperty<QmlAbstractDataSource>(this, nullptr, &appendSource, &sourceCount, &sourceAt,
                                                   &clearSources);
}

Provider::TelemetryMode QmlProviderExtension::telemetryMode() const
{
    return heldTelemetryMode.value_or(provider->telemetryMode());
}

void QmlProviderExtension::setTelemetryMode(Provider::TelemetryMode mode)
{
    if (complete) {
        provider->setTelemetryMode(mode);
        return;
    }
    if (telemetryMode() == mode)
        return;
    heldTelemetryMode = mode;
    Q_EMIT telemetryModeChanged();
}

int QmlProviderExtension::surveyInterval() const
{
    return heldSurveyInterval.value_or(provider->surveyInterval());
}

void QmlProviderExtension::setSurveyInterval(int days)
{
    if (complete) {
        provider->setSurveyInterval(days);
        return;
    }
    if (surveyInterval() == days)
        return;
    heldSurveyInterval = days;
    Q_EMIT surveyIntervalChanged();
}

void QmlProviderExtension::applyHeldChoices()
{
    if (complete)
        return;
    complete = true;
    handOverWaiting();
    // The provider signals only what it actually changes; a held value it already has
    // was announced when it was held.
    if (heldTelemetryMode)
        provider->setTelemetryMode(*std::exchange(heldTelemetryMode, std::nullopt));
    if (heldSurveyInterval)
        provider->setSurveyInterval(*std::exchange(heldSurveyInterval, std::nullopt));
}

void QmlProviderExtension::forgetWrapper(QObject *wrapper)
{
    const auto isWrapper = [wrapper](QmlAbstractDataSource *listed) { return listed == wrapper; };
    wrappers.removeIf(isWrapper);
    awaitingHandOver.removeIf(isWrapper);
}

void QmlProviderExtension::append(QmlAbstractDataSource *wrapper)
{
    if (!wrapper) {
        qCWarning(Log) << "Ignoring a null element of the provider's sources";
        return;
    }
    if (awaitingHandOver.contains(wrapper)) {
        wrappers.append(wrapper);
        return;
    }
    if (wrapper->isHandedOver()) {
        // Assigning the list again, or replacing or removing an element, clears the list
        // and appends the elements again: list them, but register nothing twice.
        if (wrapper->owner() != provider) {
            qCWarning(Log) << "Ignoring a data source that another provider took over";
            return;
        }
        wrappers.append(wrapper);
        return;
    }
    // The engine may destroy an element the list still holds.
    connect(wrapper, &QObject::destroyed, this, &QmlProviderExtension::forgetWrapper, Qt::UniqueConnection);
    wrappers.append(wrapper);
    // An identifier given by a binding is not evaluated yet while the document is created:
    // the provider would register and load the source under an empty one. The sources
    // after it wait with it, so that the provider registers them in document order.
    if (complete || (awaitingHandOver.isEmpty() && !wrapper->source()->id().isEmpty())) {
        handOver(wrapper);
        return;
    }
    awaitingHandOver.append(wrapper);
    const QMetaProperty id = wrapper->metaObject()->property(wrapper->metaObject()->indexOfProperty("sourceId"));
    if (id.hasNotifySignal())
        connect(wrapper, id.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("handOverWaiting()")));
}

void QmlProviderExtension::handOverWaiting()
{
    // Once the document is complete an identifier that is still empty stays so.
    while (!awaitingHandOver.isEmpty() && (complete || !awaitingHandOver.constFirst()->source()->id().isEmpty())) {
        QmlAbstractDataSource *wrapper = awaitingHandOver.takeFirst();
        if (wrapper->isHandedOver()) {
            qCWarning(Log) << "Ignoring a data source that another provider took over";
            wrappers.removeAll(wrapper);
            continue;
        }
        handOver(wrapper);
    }
}

void QmlProviderExtension::handOver(QmlAbstractDataSource *wrapper)
{
    wrapper->handOverTo(provider);
    provider->addDataSource(wrapper->source());
}

void QmlProviderExtension::appendSource(QQmlListProperty<QmlAbstractDataSource> *list, QmlAbstractDataSource *wrapper)
{
    static_cast<QmlProviderExtension *>(list->object)->append(wrapper);
}

qsizetype QmlProviderExtension::sourceCount(QQmlListProperty<QmlAbstractDataSource> *list)
{
    return static_cast<QmlProviderExtension *>(list->object)->wrappers.size();
}

QmlAbstractDataSource *QmlProviderExtension::sourceAt(QQmlListProperty<QmlAbstractDataSource> *list, qsizetype index)
{
    return static_cast<QmlProviderExtension *>(list->object)->wrappers.value(index);
}

void QmlProviderExtension::clearSources(QQmlListProperty<QmlAbstractDataSource> *list)
{
    static_cast<QmlProviderExtension *>(list->object)->wrappers.clear();
}
