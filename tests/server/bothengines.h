// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_BOTHENGINES_H
#define MIRELO_TESTS_BOTHENGINES_H

#include "postgrescluster.h"

#include <QtCore/QString>

#include <memory>
#include <string>

namespace MireloTest {

/*! The two stores a store test runs each case on: SQLite in a temporary file, and a
 *  PostgreSQL cluster of the test's own, started by start() (in initTestCase) and
 *  removed by stop(). Where no cluster could be started its cases are skipped.
 */
class BothEngines
{
public:
    void start();
    void stop() { cluster.reset(); }

    //! Adds the column "engine" with the rows "sqlite" and "postgresql".
    static void addRows();

    //! Whether the cases of \a engine can run here.
    bool runs(const QString &engine) const;
    QString whyNot() const { return cluster ? cluster->whyNot() : QString(); }

    //! The URL of an empty database of \a engine.
    std::string freshUrl(const QString &engine);
    PostgresCluster &postgres() { return *cluster; }

private:
    std::unique_ptr<PostgresCluster> cluster;
};

} // namespace MireloTest

//! Skips the case when \a engine cannot run here, saying why.
#define SKIP_UNLESS_ENGINE_RUNS(engines, engine) \
    if (!(engines).runs(engine)) \
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server could be started: ") + (engines).whyNot()));

#endif
