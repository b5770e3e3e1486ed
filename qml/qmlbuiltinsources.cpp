// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "qmlbuiltinsources.h"

#include <MireloCore/applicationversionsource.h>
#include <MireloCore/compilerinfosource.h>
#include <MireloCore/cpuinfosource.h>
#include <MireloCore/localeinfosource.h>
#include <MireloCore/openglinfosource.h>
#include <MireloCore/platforminfosource.h>
#include <MireloCore/qpainfosource.h>
#include <MireloCore/qtversionsource.h>
#include <MireloCore/screeninfosource.h>
#include <MireloCore/startcountsource.h>
#include <MireloCore/usagetimesource.h>

using namespace Vantora;

/*!
    \qmltype ApplicationVersionSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the application's version.

    The element stands for the C++
    \l [CPP] {Vantora::ApplicationVersionSource}{ApplicationVersionSource}, which describes
    the value it reports under \c applicationVersion. It is sent from
    \c Provider.BasicSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        ApplicationVersionSource {}
    }
    \endqml
*/

QmlApplicationVersionSource::QmlApplicationVersionSource(QObject *parent)
    : QmlAbstractDataSource(new ApplicationVersionSource, parent)
{}

/*!
    \qmltype CompilerInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the compiler family and version the library was built with.

    The element stands for the C++ \l [CPP] {Vantora::CompilerInfoSource}{CompilerInfoSource}, which describes
    the value it reports under \c compiler. It is sent from
    \c Provider.BasicSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        CompilerInfoSource {}
    }
    \endqml
*/

QmlCompilerInfoSource::QmlCompilerInfoSource(QObject *parent)
    : QmlAbstractDataSource(new CompilerInfoSource, parent)
{}

/*!
    \qmltype CpuInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the CPU architecture and the number of hardware threads.

    The element stands for the C++ \l [CPP] {Vantora::CpuInfoSource}{CpuInfoSource}, which describes
    the value it reports under \c cpu. It is sent from
    \c Provider.DetailedSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        CpuInfoSource {}
    }
    \endqml
*/

QmlCpuInfoSource::QmlCpuInfoSource(QObject *parent)
    : QmlAbstractDataSource(new CpuInfoSource, parent)
{}

/*!
    \qmltype LocaleInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the region and language of the default locale.

    The element stands for the C++ \l [CPP] {Vantora::LocaleInfoSource}{LocaleInfoSource}, which describes
    the value it reports under \c locale. It is sent from
    \c Provider.DetailedUsageStatistics on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        LocaleInfoSource {}
    }
    \endqml
*/

QmlLocaleInfoSource::QmlLocaleInfoSource(QObject *parent)
    : QmlAbstractDataSource(new LocaleInfoSource, parent)
{}

/*!
    \qmltype OpenGLInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the OpenGL stack: type, vendor, renderer, versions and profile.

    The element stands for the C++ \l [CPP] {Vantora::OpenGLInfoSource}{OpenGLInfoSource}, which describes
    the value it reports under \c opengl. It is sent from
    \c Provider.DetailedSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        OpenGLInfoSource {}
    }
    \endqml
*/

QmlOpenGLInfoSource::QmlOpenGLInfoSource(QObject *parent)
    : QmlAbstractDataSource(new OpenGLInfoSource, parent)
{}

/*!
    \qmltype PlatformInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the operating system and its version.

    The element stands for the C++ \l [CPP] {Vantora::PlatformInfoSource}{PlatformInfoSource}, which describes
    the value it reports under \c platform. It is sent from
    \c Provider.BasicSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        PlatformInfoSource {}
    }
    \endqml
*/

QmlPlatformInfoSource::QmlPlatformInfoSource(QObject *parent)
    : QmlAbstractDataSource(new PlatformInfoSource, parent)
{}

/*!
    \qmltype QPAInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the Qt platform plugin in use.

    The element stands for the C++ \l [CPP] {Vantora::QPAInfoSource}{QPAInfoSource}, which describes
    the value it reports under \c qpa. It is sent from
    \c Provider.BasicSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        QPAInfoSource {}
    }
    \endqml
*/

QmlQPAInfoSource::QmlQPAInfoSource(QObject *parent)
    : QmlAbstractDataSource(new QPAInfoSource, parent)
{}

/*!
    \qmltype QtVersionSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the version of the Qt run-time library.

    The element stands for the C++ \l [CPP] {Vantora::QtVersionSource}{QtVersionSource}, which describes
    the value it reports under \c qtVersion. It is sent from
    \c Provider.BasicSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        QtVersionSource {}
    }
    \endqml
*/

QmlQtVersionSource::QmlQtVersionSource(QObject *parent)
    : QmlAbstractDataSource(new QtVersionSource, parent)
{}

/*!
    \qmltype ScreenInfoSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports the size, resolution and pixel ratio of every screen.

    The element stands for the C++ \l [CPP] {Vantora::ScreenInfoSource}{ScreenInfoSource}, which describes
    the value it reports under \c screens. It is sent from
    \c Provider.DetailedSystemInformation on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        ScreenInfoSource {}
    }
    \endqml
*/

QmlScreenInfoSource::QmlScreenInfoSource(QObject *parent)
    : QmlAbstractDataSource(new ScreenInfoSource, parent)
{}

/*!
    \qmltype StartCountSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports how often the application has been started.

    The element stands for the C++ \l [CPP] {Vantora::StartCountSource}{StartCountSource}, which describes
    the value it reports under \c startCount. It is sent from
    \c Provider.BasicUsageStatistics on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        StartCountSource {}
    }
    \endqml
*/

QmlStartCountSource::QmlStartCountSource(QObject *parent)
    : QmlAbstractDataSource(new StartCountSource, parent)
{}

/*!
    \qmltype UsageTimeSource
    \inqmlmodule org.nordra.mirelo
    \inherits AbstractDataSource
    \brief Reports how long the application has been used.

    The element stands for the C++ \l [CPP] {Vantora::UsageTimeSource}{UsageTimeSource}, which describes
    the value it reports under \c usageTime. It is sent from
    \c Provider.BasicUsageStatistics on, unless \l{AbstractDataSource::mode}{mode} says
    otherwise. Declare it inside a Provider:

    \qml
    Provider {
        UsageTimeSource {}
    }
    \endqml
*/

QmlUsageTimeSource::QmlUsageTimeSource(QObject *parent)
    : QmlAbstractDataSource(new UsageTimeSource, parent)
{}
