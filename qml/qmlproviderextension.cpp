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

/*!
    \qmltype Provider
    \inqmlmodule org.nordra.mirelo
    \nativetype Vantora::Provider
    \brief The provider, declared in QML, with its data sources.

    A Provider element is the C++ \l [CPP] {Vantora::Provider}{Provider}: it remembers the
    user's choices, submits the report of its data sources to the feedback server and
    offers surveys. Data-source elements declared inside it, or assigned to its
    \l sources list, are handed to the provider in document order; the provider owns
    their sources from then on.

    \snippet snippets/provider.qml provider

    Give a PropertySource or PropertyRatioSource its \c sourceId where you declare it:
    the provider files a source under the identifier it has when it is added. A
    \l telemetryMode or \l surveyInterval written in the document is applied once the
    document is complete, after the \l productIdentifier, wherever it stands among the
    properties.

    A \l FeedbackConfigUiController offers the modes of the sources the provider holds when
    its \c feedbackProvider is set. Declare it after the Provider element: a source whose
    \c sourceId is a binding is registered when that binding has run, which QML does in
    document order.

    \sa FeedbackConfigUiController, {Getting Started}
*/

/*!
    \qmlproperty list<AbstractDataSource> Provider::sources
    \qmldefault

    The data sources handed to the provider, in the order they were added. Clearing the
    list does not take the sources back: the provider keeps every source it was given.
*/

/*!
    \qmlproperty enumeration Provider::telemetryMode

    How much the user shares; written to the settings at once. One of:

    \value Provider.NoTelemetry Nothing is reported (the default).
    \value Provider.BasicSystemInformation Basic facts about the system and the
           application.
    \value Provider.BasicUsageStatistics Adds basic usage counts.
    \value Provider.DetailedSystemInformation Adds detailed facts about the system.
    \value Provider.DetailedUsageStatistics Everything, including how individual
           features are used.

    \sa Vantora::Provider::telemetryMode, {Telemetry Modes and What Each Sends}
*/

/*!
    \qmlproperty int Provider::surveyInterval

    The least number of days between two surveys: 0 for every survey, negative (the
    default -1) for no surveys. Written to the settings at once.
*/

/*!
    \qmlproperty bool Provider::enabled

    The global switch for every application on the machine that uses Mirelo; while it is
    \c false nothing is sent and nobody is asked.
*/

/*!
    \qmlproperty string Provider::productIdentifier

    The identifier of the product, as the feedback server knows it. Set it where you
    declare the provider.
*/

/*!
    \qmlproperty url Provider::feedbackServer

    The address of the feedback server; requests go to its path extended by
    \c{receiver/submit/} and the product identifier.
*/

/*!
    \qmlproperty int Provider::submissionInterval

    The number of days between two submissions; 0 or negative (the default) for none.
*/

/*!
    \qmlproperty int Provider::applicationStartsUntilEncouragement

    The number of application starts before the user is invited to take part; negative
    (the default) for no start threshold.
*/

/*!
    \qmlproperty int Provider::applicationUsageTimeUntilEncouragement

    The seconds of usage before the user is invited to take part; 0 or negative (the
    default) for no usage threshold.
*/

/*!
    \qmlproperty int Provider::encouragementDelay

    The seconds to wait, once the thresholds are met, before the encouragement; 300 by
    default.
*/

/*!
    \qmlproperty int Provider::encouragementInterval

    The days after which an encouragement is repeated for users who still take part in
    nothing; 0 or negative (the default) to invite only once.
*/

/*!
    \qmlproperty string Provider::describeDataSources
    \readonly

    One line per registered source: its telemetry mode's name, a colon and its name.
*/

/*!
    \qmlsignal Provider::surveyAvailable(SurveyInfo survey)

    A survey was selected for the user. Offer \a{survey}'s \l {SurveyInfo::url}{url} to
    the user and call surveyCompleted() once they took it. The handler is
    \c onSurveyAvailable.
*/

/*!
    \qmlsignal Provider::showEncouragementMessage()

    The time has come to invite the user to take part. The handler is
    \c onShowEncouragementMessage.
*/

/*!
    \qmlmethod void Provider::submit()

    Starts a submission now, whatever the schedule says.
*/

/*!
    \qmlmethod void Provider::surveyCompleted(SurveyInfo survey)

    Records that the user took \a survey: it is never offered again, and no other survey
    is offered within the survey interval.
*/

/*!
    \qmlmethod void Provider::load()

    Reads the user's choices and the sources' state from the settings again.
*/

/*!
    \qmlmethod void Provider::store()

    Writes the usage time and the sources' state to the settings; this happens by itself
    when the application quits.
*/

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
