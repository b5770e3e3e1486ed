// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOQML_QMLBUILTINSOURCES_H
#define MIRELOQML_QMLBUILTINSOURCES_H

#include "qmlabstractdatasource.h"

// One QML element per built-in source of the core library; each only creates its source.

namespace Vantora {

// Gives each core source a class of its own, so that QmlPlugin can register it under a separate
// element name. The constructors pass a newly allocated source to QmlAbstractDataSource, which
// deletes it unless a provider took it over. The telemetry mode is not set here, so an element
// starts with the default of its core source.
class QmlApplicationVersionSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    // The parent needs its default because qmlRegisterType() requires a type that can be
    // constructed without arguments.
    explicit QmlApplicationVersionSource(QObject *parent = nullptr);
};

class QmlCompilerInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlCompilerInfoSource(QObject *parent = nullptr);
};

class QmlCpuInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlCpuInfoSource(QObject *parent = nullptr);
};

class QmlLocaleInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlLocaleInfoSource(QObject *parent = nullptr);
};

class QmlOpenGLInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlOpenGLInfoSource(QObject *parent = nullptr);
};

class QmlPlatformInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlPlatformInfoSource(QObject *parent = nullptr);
};

class QmlQPAInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlQPAInfoSource(QObject *parent = nullptr);
};

class QmlQtVersionSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlQtVersionSource(QObject *parent = nullptr);
};

class QmlScreenInfoSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlScreenInfoSource(QObject *parent = nullptr);
};

class QmlStartCountSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlStartCountSource(QObject *parent = nullptr);
};

// Another built-in source needs the same three parts: a class here, a constructor that passes the
// new source to the base, and a registration in QmlPlugin::registerTypes().
class QmlUsageTimeSource : public QmlAbstractDataSource
{
    Q_OBJECT
public:
    explicit QmlUsageTimeSource(QObject *parent = nullptr);
};

} // namespace Vantora

#endif
