// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_STDOUTCAPTURE_H
#define MIRELO_TESTS_STDOUTCAPTURE_H

#include <QtCore/QByteArray>
#include <QtCore/QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace MireloTest {

/*! Runs \a call with the process's standard output going to a file and returns what was
 *  written. Keep the call short: the test's own log cannot be seen while it runs.
 */
template<typename Call>
QByteArray captureStdout(Call call)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("cannot create a file for standard output");
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    call();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace MireloTest

#endif
