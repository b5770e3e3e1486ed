// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#ifndef MIRELOPROTOCOL_SUBMISSIONURL_H
#define MIRELOPROTOCOL_SUBMISSIONURL_H

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace Vantora {

/*! Where an application submits its reports to the feedback server at \a serverUrl: the
 *  server's path, read decoded, extended by "receiver/submit/" and \a productId. Every
 *  other part of \a serverUrl is kept. The library probes and posts there; the server
 *  sends a probe on to the same address under the base it redirects to.
 */
QUrl submissionUrl(const QUrl &serverUrl, const QString &productId);

} // namespace Vantora

#endif
