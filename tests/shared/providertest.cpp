// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "providertest.h"

#include "testenvironment.h"

#include "common/longtimer_p.h"
#include "common/settings_p.h"
#include "provider/provider_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

using namespace Vantora;

// Gives tests a known starting state and direct access to what a provider stores, reading and
// writing the settings themselves instead of asking the Provider. startFresh() comes first and
// needs a constructed TestEnvironment, whose directories it empties. Call settle() before reading
// values that a provider has just changed, since its writes are on disk only after that.
void MireloTest::startFresh()
{
    TestEnvironment::clearStorage();
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationName(QStringLiteral("app"));
}

void MireloTest::settle(Provider *provider)
{
    ProviderPrivate::get(provider)->syncAndWait();
}

QVariant MireloTest::productValue(const QString &key, const QString &product)
{
    return Settings::product(product)->value(Settings::group + QLatin1Char('/') + key);
}

void MireloTest::setProductValue(const QString &key, const QVariant &value, const QString &product)
{
    Settings::product(product)->setValue(Settings::group + QLatin1Char('/') + key, value);
}

QVariant MireloTest::globalValue(const QString &key)
{
    return Settings::global()->value(Settings::group + QLatin1Char('/') + key);
}

void MireloTest::setGlobalValue(const QString &key, const QVariant &value)
{
    Settings::global()->setValue(Settings::group + QLatin1Char('/') + key, value);
}

qint64 MireloTest::scheduledDelay(const LongTimer *timer)
{
    // An idle timer gives the smallest qint64, so a delay of 0 still counts as running.
    return timer->isActive() ? timer->interval() : noTimer;
}

bool MireloTest::blockAuditLogDirectory()
{
    const QString parent =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/vantora");
    QFile blocker(parent);
    // mkpath() creates only the directories above the blocker, and open() then creates the empty
    // file, which stays when the QFile is destroyed. If a directory of that name already exists,
    // open() fails and the result is false.
    return QDir().mkpath(QFileInfo(parent).path()) && blocker.open(QFile::WriteOnly);
}
