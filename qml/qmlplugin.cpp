// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlplugin.h"

#include "qmlbuiltinsources.h"
#include "qmlpropertyratiosource.h"
#include "qmlpropertysource.h"
#include "qmlproviderextension.h"

#include <MireloCore/auditloguicontroller.h>
#include <MireloCore/feedbackconfiguicontroller.h>
#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtQml/QQmlModuleRegistration>
#include <QtQml/qqml.h>

using namespace Vantora;

/*!
    \qmltype SurveyInfo
    \inqmlmodule org.nordra.mirelo
    \nativetype Vantora::SurveyInfo
    \brief One survey offered by the feedback server, as a read-only value.

    Provider::surveyAvailable() hands the survey selected for the user over as a
    SurveyInfo, and Provider::surveyCompleted() takes it back once the user took it. QML
    code never creates one.

    \code
    Provider {
        onSurveyAvailable: survey => Qt.openUrlExternally(survey.url)
    }
    \endcode
*/

/*!
    \qmlproperty bool SurveyInfo::isValid
    \readonly

    Whether the survey has a UUID and a valid address.
*/

/*!
    \qmlproperty url SurveyInfo::url
    \readonly

    Where the user takes the survey: an \c http or \c https address.
*/

/*!
    \qmlproperty string SurveyInfo::target
    \readonly

    The target expression that decides which installations are asked; empty for every
    installation.
*/

/*!
    \qmlproperty uuid SurveyInfo::uuid
    \readonly

    The survey's identity.
*/

void QmlPlugin::registerTypes(const char *uri)
{
    // Provider is the core class itself, so what only QML needs is added by an extension object
    // that the engine creates for a Provider.
    qmlRegisterExtendedType<Provider, QmlProviderExtension>(uri, 1, 0, "Provider");
    // Registered so that QML knows the type by name; trying to create one fails with this text.
    qmlRegisterUncreatableType<QmlAbstractDataSource>(uri, 1, 0, "AbstractDataSource",
                                                      QStringLiteral("abstract base class"));
    qmlRegisterType<QmlApplicationVersionSource>(uri, 1, 0, "ApplicationVersionSource");
    qmlRegisterType<QmlCompilerInfoSource>(uri, 1, 0, "CompilerInfoSource");
    qmlRegisterType<QmlCpuInfoSource>(uri, 1, 0, "CpuInfoSource");
    qmlRegisterType<QmlLocaleInfoSource>(uri, 1, 0, "LocaleInfoSource");
    qmlRegisterType<QmlOpenGLInfoSource>(uri, 1, 0, "OpenGLInfoSource");
    qmlRegisterType<QmlPlatformInfoSource>(uri, 1, 0, "PlatformInfoSource");
    qmlRegisterType<QmlQPAInfoSource>(uri, 1, 0, "QPAInfoSource");
    qmlRegisterType<QmlQtVersionSource>(uri, 1, 0, "QtVersionSource");
    qmlRegisterType<QmlScreenInfoSource>(uri, 1, 0, "ScreenInfoSource");
    qmlRegisterType<QmlStartCountSource>(uri, 1, 0, "StartCountSource");
    qmlRegisterType<QmlUsageTimeSource>(uri, 1, 0, "UsageTimeSource");
    qmlRegisterType<QmlPropertySource>(uri, 1, 0, "PropertySource");
    qmlRegisterType<QmlPropertyRatioSource>(uri, 1, 0, "PropertyRatioSource");
    // The controllers are core classes registered directly, without a wrapper element.
    qmlRegisterType<AuditLogUiController>(uri, 1, 0, "AuditLogUiController");
    qmlRegisterType<FeedbackConfigUiController>(uri, 1, 0, "FeedbackConfigUiController");
    // Lets a surveyAvailable handler in QML receive the survey as a value.
    qRegisterMetaType<SurveyInfo>();
}

// The name is the module's uri with underscores for dots, as Qt's own naming of such functions has
// it.
void qml_register_types_org_nordra_mirelo()
{
    // The types are registered by the plugin object; an import only needs the module.
    qmlRegisterModule("org.nordra.mirelo", 254, 0);
    // Same major version as the call before, so that it spans the minor versions 0 to 254.
    qmlRegisterModule("org.nordra.mirelo", 254, 254);
}

// Constructed during static initialization, which makes the function known to the QML engine
// before an import asks for this uri. No other code here refers to the object; it exists for its
// constructor's effect.
static const QQmlModuleRegistration moduleRegistration("org.nordra.mirelo", qml_register_types_org_nordra_mirelo);
