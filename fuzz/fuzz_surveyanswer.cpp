// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

// Reads any bytes as the server's answer to a report and passes its survey offers, as
// the provider does, through SurveyInfo::fromJson() to the selection of a real Provider
// whose sources have every shape a target can read.

#include "fixedsource.h"
#include "fuzzsourcevalues.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Vantora;

namespace {

Provider *provider = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The provider's settings go to a directory of this run, never the user's.
    static QTemporaryDir home;
    if (!home.isValid())
        std::abort();
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QLoggingCategory::setFilterRules(QStringLiteral("org.nordra.Mirelo=false"));

    static int argc = 1;
    static char name[] = "fuzz_surveyanswer";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    app.setOrganizationDomain(QStringLiteral("example.org"));
    app.setApplicationName(QStringLiteral("fuzz"));

    provider = new Provider(&app);
    provider->setSurveyInterval(0);
    // What is announced must be a survey the user can be offered.
    QObject::connect(provider, &Provider::surveyAvailable, provider, [](const SurveyInfo &survey) {
        if (!survey.isValid())
            std::abort();
    });
    const QHash<QString, QVariant> values = MireloFuzz::sourceValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        provider->addDataSource(new MireloTest::FixedSource(it.key(), Provider::BasicSystemInformation, it.value()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonArray offers = QJsonDocument::fromJson(json).object().value(QLatin1String("surveys")).toArray();
    for (const QJsonValue &offer : offers) {
        bool selected = false;
        if (!QMetaObject::invokeMethod(provider, "selectSurvey", Qt::DirectConnection, Q_RETURN_ARG(bool, selected),
                                       Q_ARG(Vantora::SurveyInfo, SurveyInfo::fromJson(offer.toObject()))))
            std::abort();
        if (selected)
            break;
    }
    return 0;
}
