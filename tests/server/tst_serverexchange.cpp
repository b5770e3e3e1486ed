// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "fixedsource.h"
#include "providertest.h"
#include "serverfixtures.h"
#include "testenvironment.h"

#include <MireloCore/provider.h>
#include <MireloCore/surveyinfo.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace MireloTest;
using namespace mirelo::server;
using Vantora::Provider;

namespace {

// Runs the Vantora provider against a live server and checks both directions of the exchange: the
// report that gets stored and the survey that comes back. databaseWithSurveys() seeds a database,
// providerFor() builds a client whose one data source reports 5, and submitAndWaitForOffer()
// drives a single submission. The tests differ in the server: in this process, behind a redirect
// from a second server, or as a separate process set up by commands. Products and surveys have to
// be in the database before the provider submits.
const std::string product = "org.example.app";
const std::string matching = "6a5b7d1e-58b2-4c1f-9e57-0f3a2b1c4d5e";
const std::string elsewhere = "0c9d8e7f-6a5b-4c3d-8e2f-1a0b9c8d7e6f";

// A product with two surveys, of which only the second suits the provider below.
std::string databaseWithSurveys()
{
    // Callers get the URL, not the open store, so that the server under test opens the database
    // itself and finds the surveys there.
    const std::string url = freshSqliteUrl();
    const auto store = Store::open(url);
    store->addProduct(product);
    // The unsuited survey goes in first. The provider's 5 fails "> 100" and passes "== 5", so a
    // server that offered the first survey without evaluating targets would fail the test.
    store->addSurvey({elsewhere, product, "https://survey.example.com/other", "fixed.value > 100", true});
    store->addSurvey({matching, product, "https://survey.example.com/s", "fixed.value == 5", true});
    return url;
}

std::unique_ptr<Provider> providerFor(const QUrl &server)
{
    auto provider = std::make_unique<Provider>();
    provider->setProductIdentifier(QString::fromStdString(product));
    provider->setFeedbackServer(server);
    provider->setTelemetryMode(Provider::BasicSystemInformation);
    provider->setSurveyInterval(0);
    provider->addDataSource(new FixedSource(QStringLiteral("fixed"), Provider::BasicSystemInformation, valueMap(5)));
    return provider;
}

// Submits once and answers the survey the server's answer offered.
Vantora::SurveyInfo submitAndWaitForOffer(Provider &provider)
{
    // The spy has to be connected before submit(), or a signal sent early would be lost.
    QSignalSpy offered(&provider, &Provider::surveyAvailable);
    provider.submit();
    offered.wait(10000);
    // After a timeout the caller gets a default SurveyInfo and notices by its uuid.
    return offered.isEmpty() ? Vantora::SurveyInfo() : offered.first().first().value<Vantora::SurveyInfo>();
}

// Gives back the report if there is exactly one. With none or several the result is an empty
// object, whose fixed.value reads as 0, so a duplicate fails the caller's comparison with 5 as
// well.
QJsonObject onlyReport(Store &store)
{
    QJsonObject report;
    int count = 0;
    store.forEachReport(product, [&](std::int64_t, std::string_view json) {
        ++count;
        report = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size()))).object();
    });
    return count == 1 ? report : QJsonObject();
}

} // namespace

class tst_ServerExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { startFresh(); }

    void providerSubmitsToServerInProcess()
    {
        ServerOptions options;
        options.databaseUrl = databaseWithSurveys();
        InProcessServer server(options);
        auto provider = providerFor(server.url());

        const Vantora::SurveyInfo survey = submitAndWaitForOffer(*provider);
        QCOMPARE(survey.uuid(), QUuid::fromString(QString::fromStdString(matching)));
        QCOMPARE(survey.url(), QUrl(QStringLiteral("https://survey.example.com/s")));
        const QJsonObject report = onlyReport(server.store());
        QCOMPARE(report.value(QLatin1String("fixed")).toObject().value(QLatin1String("value")).toInt(), 5);
    }

    void probeRedirectedToAnotherServer()
    {
        // The target starts first because the redirect needs its URL. The surveys were added to
        // the target's database, so an offer shows that the provider followed the redirect, and
        // the two report counts show where the submission went.
        ServerOptions targetOptions;
        targetOptions.databaseUrl = databaseWithSurveys();
        InProcessServer target(targetOptions);
        ServerOptions redirecting;
        // resolved() replaces what follows the last slash of the path: /a/ becomes /a/moved/,
        // while /a becomes /moved/.
        redirecting.probeRedirect = target.url().resolved(QUrl(QStringLiteral("moved/"))).toString().toStdString();
        InProcessServer first(redirecting);
        auto provider = providerFor(first.url());

        QVERIFY(!submitAndWaitForOffer(*provider).uuid().isNull());
        QCOMPARE(target.store().reportCount(product), 1);
        QCOMPARE(first.store().reportCount(product), 0);
    }

    void providerSubmitsToServerProcess()
    {
        const QString database = QString::fromStdString(freshSqliteUrl());
        const QStringList onDatabase{QStringLiteral("--database"), database};
        QCOMPARE(runServerCommand(
                     QStringList{QStringLiteral("product"), QStringLiteral("add"), QString::fromStdString(product)}
                     + onDatabase)
                     .exitCode,
                 0);
        const CommandResult added = runServerCommand(
            QStringList{QStringLiteral("survey"), QStringLiteral("add"), QString::fromStdString(product),
                        QStringLiteral("--url"), QStringLiteral("https://survey.example.com/s"),
                        QStringLiteral("--target"), QStringLiteral("fixed.value == 5")}
            + onDatabase);
        QCOMPARE(added.exitCode, 0);
        // Text that is no uuid parses to a null one. Without the check below, that null would
        // equal the uuid of an offer that timed out.
        const QUuid uuid = QUuid::fromString(QString::fromUtf8(added.out.trimmed()));
        QVERIFY(!uuid.isNull());

        ServerProcess server(onDatabase);
        QVERIFY2(server.started(), qPrintable(server.log()));
        auto provider = providerFor(server.url());
        QCOMPARE(submitAndWaitForOffer(*provider).uuid(), uuid);

        const CommandResult exported =
            runServerCommand(QStringList{QStringLiteral("export"), QString::fromStdString(product)} + onDatabase);
        QCOMPARE(exported.exitCode, 0);
        // The whole output is parsed as one document. A second exported line would make parsing
        // fail and leave 0 where 5 is expected.
        const QJsonObject line = QJsonDocument::fromJson(exported.out.trimmed()).object();
        QCOMPARE(line.value(QLatin1String("report"))
                     .toObject()
                     .value(QLatin1String("fixed"))
                     .toObject()
                     .value(QLatin1String("value"))
                     .toInt(),
                 5);
        QVERIFY(!line.value(QLatin1String("receivedAt")).toString().isEmpty());
    }
};

MIRELO_TEST_MAIN(tst_ServerExchange)
#include "tst_serverexchange.moc"
