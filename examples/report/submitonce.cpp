// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "submitonce.h"

#include <MireloCore/surveyinfo.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaEnum>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <cstdio>
#include <optional>

using Vantora::Provider;

namespace {

constexpr int giveUpAfterMs = 30000;

} // namespace

int submitOnce(Provider &provider, const QUrl &server, Provider::TelemetryMode mode)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    provider.setFeedbackServer(server);
    provider.setTelemetryMode(mode);
    // The provider passes on survey offers only to a user who takes part in surveys.
    provider.setSurveyInterval(0);

    // The offer comes while the provider handles the answer, before the exchange is seen to
    // have ended; it is printed after the acceptance that it follows from.
    std::optional<Vantora::SurveyInfo> offered;
    QObject::connect(&provider, &Provider::surveyAvailable, &provider,
                     [&](const Vantora::SurveyInfo &survey) { offered = survey; });

    out << "Submitting the " << QMetaEnum::fromType<Provider::TelemetryMode>().valueToKey(mode) << " report of "
        << provider.productIdentifier() << " to " << server.toString() << '\n';
    out.flush();
    provider.submit();

    // The provider tells nothing about a submission's end; its network access manager does.
    // Its finished() comes before the provider's own handling of the reply, which selects the
    // survey, so the outcome is reported once that handling is done.
    auto network = provider.findChild<QNetworkAccessManager *>();
    if (!network) {
        err << "The provider did not submit; see its warnings above.\n";
        return 1;
    }
    int status = 1;
    QObject::connect(network, &QNetworkAccessManager::finished, &provider, [&](QNetworkReply *reply) {
        const bool redirected = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
        if (reply->error() != QNetworkReply::NoError) {
            err << "The server could not be reached or refused the "
                << (reply->operation() == QNetworkAccessManager::PostOperation ? "report" : "probe") << ": "
                << reply->errorString() << '\n';
        } else if (reply->operation() != QNetworkAccessManager::PostOperation || redirected) {
            return;
        } else {
            status = 0;
        }
        QTimer::singleShot(0, &provider, [&] {
            if (status == 0) {
                out << "The server accepted the report.\n";
                if (offered) {
                    const QString target = offered->target();
                    out << "Survey offered: " << offered->url().toString()
                        << "\n  uuid:   " << offered->uuid().toString(QUuid::WithoutBraces)
                        << "\n  target: " << (target.isEmpty() ? QStringLiteral("(every installation)") : target)
                        << '\n';
                } else {
                    out << "No survey was offered.\n";
                }
            }
            QCoreApplication::exit(status);
        });
    });
    QTimer::singleShot(giveUpAfterMs, &provider, [&] {
        err << "No answer from the server within " << giveUpAfterMs / 1000 << " s.\n";
        QCoreApplication::exit(1);
    });
    return QCoreApplication::exec();
}
