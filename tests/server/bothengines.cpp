// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "bothengines.h"

#include "serverfixtures.h"

#include <QtTest/QTest>

using namespace MireloTest;

// Runs store tests on SQLite and PostgreSQL by turning an engine name from a data row into a
// database URL, with one cluster shared between start() and stop().
void BothEngines::start()
{
    cluster = std::make_unique<PostgresCluster>();
    if (!cluster->isRunning())
        qWarning("PostgreSQL cases are skipped: %s", qPrintable(cluster->whyNot()));
}

void BothEngines::addRows()
{
    QTest::addColumn<QString>("engine");
    QTest::addRow("sqlite") << QStringLiteral("sqlite");
    QTest::addRow("postgresql") << QStringLiteral("postgresql");
}

bool BothEngines::runs(const QString &engine) const
{
    return engine == QLatin1String("sqlite") || (cluster && cluster->isRunning());
}

std::string BothEngines::freshUrl(const QString &engine)
{
    // For PostgreSQL a cluster must be running, so ask runs() first.
    return engine == QLatin1String("sqlite") ? freshSqliteUrl() : cluster->freshDatabase();
}
