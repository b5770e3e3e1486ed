// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_POSTGRESCLUSTER_H
#define MIRELO_TESTS_POSTGRESCLUSTER_H

#include <QtCore/QList>
#include <QtCore/QString>

#include <string>

namespace MireloTest {

/*! A PostgreSQL server of the test's own: a cluster made with initdb in a temporary
 *  directory and run with pg_ctl on a free port of 127.0.0.1, stopped and removed when
 *  the object goes. As root it runs as the "postgres" user, which PostgreSQL requires.
 */
class PostgresCluster
{
public:
    PostgresCluster();
    ~PostgresCluster();

    //! False, with the reason in whyNot(), where no server could be started.
    bool isRunning() const { return running; }
    QString whyNot() const { return reason; }

    //! Stops the server and starts it again on the same port, as an administrator would.
    bool restart();

    /*! Stops every process of the cluster (SIGSTOP), as a server that hangs: connections
     *  stay open and nothing answers. resume() lets them go on.
     */
    bool pause();
    void resume();

    //! Creates an empty database and answers its URL.
    std::string freshDatabase();
    //! The path of the PostgreSQL program \a name of the cluster's version, such as pg_dump.
    QString program(const QString &name) const { return binDir + QLatin1Char('/') + name; }

private:
    bool start();
    bool run(const QString &program, const QStringList &arguments, int msecs = 60000);

    QString binDir;
    QString dir;
    quint16 port = 0;
    bool asPostgresUser = false;
    bool running = false;
    QString reason;
    int databases = 0;
    QList<int> paused;
};

} // namespace MireloTest

#endif
