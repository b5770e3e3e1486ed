// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "testenvironment.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

using namespace MireloTest;

namespace {
// Points the process's home, XDG and server configuration variables away from the user's own
// files, mostly into one temporary directory. The constructor sets them and records itself in this
// pointer, through which the static clearStorage() finds the directories to empty. Construct the
// environment before any code looks up a standard path, or that code gets the real one.
TestEnvironment *instance = nullptr;
}

TestEnvironment::TestEnvironment()
{
    if (!dir.isValid())
        qFatal("cannot create a temporary directory for the test environment");
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataDir()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QLatin1String("/cache")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.path() + QLatin1String("/system-data")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.path() + QLatin1String("/system-config")));
    const QString runtimeDir = dir.path() + QLatin1String("/runtime");
    QDir().mkpath(runtimeDir);
    // The XDG specification wants the runtime directory open to its owner alone, and Qt checks
    // this.
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    // The feedback server reads /etc/mirelo-server/mirelo-server.conf where it exists: the
    // tests' servers and commands read an empty configuration instead.
    qputenv("MIRELO_CONFIG", "/dev/null");
    // A platform already chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(configDir());
    QDir().mkpath(dataDir());
    instance = this;
}

void TestEnvironment::clearStorage()
{
    Q_ASSERT(instance);
    for (const QString &path : {instance->configDir(), instance->dataDir()}) {
        QDir(path).removeRecursively();
        // Created again at once, so code that expects the directories still finds them, now empty.
        QDir().mkpath(path);
    }
}
