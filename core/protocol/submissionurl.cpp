// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "submissionurl.h"

QUrl Vantora::submissionUrl(const QUrl &serverUrl, const QString &productId)
{
    QUrl url = serverUrl;
    QString path = url.path(QUrl::FullyDecoded);
    // A server path of "/feedback" and one of "/feedback/" both lead to
    // "/feedback/receiver/submit/" plus the id; an empty path counts as "/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QLatin1String("receiver/submit/") + productId, QUrl::DecodedMode);
    return url;
}
