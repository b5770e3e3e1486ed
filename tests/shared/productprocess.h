// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELO_TESTS_PRODUCTPROCESS_H
#define MIRELO_TESTS_PRODUCTPROCESS_H

#include <QtCore/QString>

namespace MireloTest {

//! The product two processes share in the tests and the benchmark of two processes.
inline const QString sharedProduct = QStringLiteral("org.example.shared");

/*! What another process of the shared product does, in a child process with a
 *  QCoreApplication: counts one start of the product and ends by quit().
 */
int startSharedProductOnce();

/*! Changes the shared product's telemetry mode and the kill switch once per pass of the
 *  event loop, \a changes times; once a line arrives on standard input, turns the switch
 *  off, deletes the provider (which writes what is left) and says "done" on standard
 *  output. Its loop ends without aboutToQuit, so that it stores no usage time of its own.
 */
int toggleSharedProduct(int changes);

} // namespace MireloTest

#endif
