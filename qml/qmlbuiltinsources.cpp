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

QmlApplicationVersionSource::QmlApplicationVersionSource(QObject *parent)
    : QmlAbstractDataSource(new ApplicationVersionSource, parent)
{}

QmlCompilerInfoSource::QmlCompilerInfoSource(QObject *parent)
    : QmlAbstractDataSource(new CompilerInfoSource, parent)
{}

QmlCpuInfoSource::QmlCpuInfoSource(QObject *parent)
    : QmlAbstractDataSource(new CpuInfoSource, parent)
{}

QmlLocaleInfoSource::QmlLocaleInfoSource(QObject *parent)
    : QmlAbstractDataSource(new LocaleInfoSource, parent)
{}

QmlOpenGLInfoSource::QmlOpenGLInfoSource(QObject *parent)
    : QmlAbstractDataSource(new OpenGLInfoSource, parent)
{}

QmlPlatformInfoSource::QmlPlatformInfoSource(QObject *parent)
    : QmlAbstractDataSource(new PlatformInfoSource, parent)
{}

QmlQPAInfoSource::QmlQPAInfoSource(QObject *parent)
    : QmlAbstractDataSource(new QPAInfoSource, parent)
{}

QmlQtVersionSource::QmlQtVersionSource(QObject *parent)
    : QmlAbstractDataSource(new QtVersionSource, parent)
{}

QmlScreenInfoSource::QmlScreenInfoSource(QObject *parent)
    : QmlAbstractDataSource(new ScreenInfoSource, parent)
{}

QmlStartCountSource::QmlStartCountSource(QObject *parent)
    : QmlAbstractDataSource(new StartCountSource, parent)
{}

QmlUsageTimeSource::QmlUsageTimeSource(QObject *parent)
    : QmlAbstractDataSource(new UsageTimeSource, parent)
{}
