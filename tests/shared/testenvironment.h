// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_TESTENVIRONMENT_H
#define MIRELO_TESTS_TESTENVIRONMENT_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace MireloTest {

/*! Points HOME and the XDG config, data and cache locations at a fresh temporary
 *  directory for the lifetime of the test process, so that no test reads or writes the
 *  real user's settings or data, nor another test's leftovers, and gives the feedback
 *  server an empty configuration instead of the machine's. Created before the
 *  application object, since Qt caches some of these paths on first use.
 */
class TestEnvironment
{
public:
    TestEnvironment();

    QString root() const { return dir.path(); }
    QString configDir() const { return dir.path() + QLatin1String("/config"); }
    QString dataDir() const { return dir.path() + QLatin1String("/data"); }

    //! Removes every settings file and data file written so far.
    static void clearStorage();

private:
    QTemporaryDir dir;
};

//! The bytes of the file at \a path, or none when it cannot be read.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace MireloTest

//! QTEST_MAIN with an isolated environment and the given application class.
#define MIRELO_TEST_MAIN_WITH(ApplicationClass, TestObject) \
    int main(int argc, char **argv) \
    { \
        MireloTest::TestEnvironment environment; \
        ApplicationClass app(argc, argv); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#define MIRELO_TEST_MAIN(TestObject) MIRELO_TEST_MAIN_WITH(QCoreApplication, TestObject)
#define MIRELO_TEST_GUI_MAIN(TestObject) MIRELO_TEST_MAIN_WITH(QGuiApplication, TestObject)

#endif
