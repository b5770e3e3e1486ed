// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "devtoolspage.h"

#include "devtoolsbrowser.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace {

// Opens a tab in a shared browser, drives it through protocol commands, and collects the problems
// and requests the tab reports. The constructor creates the tab, attaches a session to it and
// switches on the event domains, all before a test navigates anywhere. From then on events arrive
// whenever the event loop runs, also inside the page's own calls, and are sorted into the two
// public lists. The browser is held by reference and must outlive the page.
QString describeConsoleCall(const QJsonObject &params)
{
    QStringList parts;
    for (const QJsonValue &argument : params.value(QLatin1String("args")).toArray()) {
        const QJsonObject object = argument.toObject();
        // Primitive arguments carry a value, objects such as an Error only a description.
        // console.error("code", 7) becomes "console.error: code 7".
        parts << (object.contains(QLatin1String("value")) ? object.value(QLatin1String("value")).toVariant().toString()
                                                          : object.value(QLatin1String("description")).toString());
    }
    return QStringLiteral("console.%1: %2").arg(params.value(QLatin1String("type")).toString(), parts.join(u' '));
}

} // namespace

DevToolsPage::DevToolsPage(DevToolsBrowser &browser, int width, int height)
    : browser(browser)
{
    connect(&browser, &DevToolsBrowser::eventArrived, this, &DevToolsPage::record);
    targetId =
        browser.call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), QStringLiteral("about:blank")}})
            .value(QLatin1String("targetId"))
            .toString();
    // A failed call answers an object without targetId, so the page stays without a session and
    // isOpen() tells the caller.
    if (targetId.isEmpty())
        return;
    // With flatten, the session's messages travel over the same socket, marked with its sessionId,
    // which call() and record() rely on.
    sessionId = browser
                    .call(QStringLiteral("Target.attachToTarget"),
                          {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}})
                    .value(QLatin1String("sessionId"))
                    .toString();
    // A domain sends its events only once enabled, so this has to precede the first navigation for
    // its early requests and errors to be recorded.
    for (const char *domain : {"Runtime.enable", "Log.enable", "Network.enable", "Page.enable"})
        browser.call(QString::fromLatin1(domain), {}, sessionId);
    // With a scale factor of 1, a CSS pixel is one image pixel: a page 800 wide gives a screenshot
    // 800 wide.
    browser.call(QStringLiteral("Emulation.setDeviceMetricsOverride"),
                 {{QStringLiteral("width"), width},
                  {QStringLiteral("height"), height},
                  {QStringLiteral("deviceScaleFactor"), 1},
                  {QStringLiteral("mobile"), false}},
                 sessionId);
}

// Tests the target and not the session, so a tab that was created but could not be attached is
// closed too.
DevToolsPage::~DevToolsPage()
{
    if (!targetId.isEmpty())
        browser.call(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), targetId}});
}

// Does not wait for the page to load, and drops the answer; a caller has to wait for the content
// it needs.
void DevToolsPage::navigate(const QUrl &url)
{
    browser.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}},
                 sessionId);
}

QJsonValue DevToolsPage::evaluate(const QString &expression)
{
    // returnByValue brings objects back as JSON instead of as a handle into the page.
    const QJsonObject result = browser.call(QStringLiteral("Runtime.evaluate"),
                                            {{QStringLiteral("expression"), expression},
                                             {QStringLiteral("returnByValue"), true},
                                             {QStringLiteral("awaitPromise"), true}},
                                            sessionId);
    // A script that throws is still a successful command, so the exception sits inside the result.
    // Where the thrown value has no description, as with a plain string, the general text is used.
    if (result.contains(QLatin1String("exceptionDetails"))) {
        const QJsonObject details = result.value(QLatin1String("exceptionDetails")).toObject();
        return QStringLiteral("exception: ")
               + details.value(QLatin1String("exception"))
                     .toObject()
                     .value(QLatin1String("description"))
                     .toString(details.value(QLatin1String("text")).toString());
    }
    // Here the command itself failed or timed out. It gets the same prefix, so that callers have
    // one thing to check.
    if (result.contains(QLatin1String("error")))
        return QStringLiteral("exception: ") + QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
    // An expression without a JSON value, such as undefined, gives an undefined QJsonValue.
    return result.value(QLatin1String("result")).toObject().value(QLatin1String("value"));
}

// Empty when the call fails, as the missing data decodes to no bytes.
QByteArray DevToolsPage::screenshot()
{
    const QJsonObject result = browser.call(QStringLiteral("Page.captureScreenshot"),
                                            {{QStringLiteral("format"), QStringLiteral("png")}}, sessionId);
    return QByteArray::fromBase64(result.value(QLatin1String("data")).toString().toLatin1());
}

void DevToolsPage::record(const QString &session, const QString &method, const QJsonObject &params)
{
    // The browser signals the events of its sessions to every page, so those of other tabs are
    // dropped here.
    if (session != sessionId)
        return;
    if (method == QLatin1String("Runtime.consoleAPICalled")) {
        const QString type = params.value(QLatin1String("type")).toString();
        if (type == QLatin1String("error") || type == QLatin1String("warning") || type == QLatin1String("assert"))
            errors << describeConsoleCall(params);
    } else if (method == QLatin1String("Runtime.exceptionThrown")) {
        const QJsonObject details = params.value(QLatin1String("exceptionDetails")).toObject();
        // For throw new Error("x") the text is "Uncaught" and the description starts with "Error:
        // x", followed by the stack.
        errors << QStringLiteral("exception: %1 %2")
                      .arg(details.value(QLatin1String("text")).toString(), details.value(QLatin1String("exception"))
                                                                                .toObject()
                                                                                .value(QLatin1String("description"))
                                                                                .toString());
    } else if (method == QLatin1String("Log.entryAdded")) {
        const QJsonObject entry = params.value(QLatin1String("entry")).toObject();
        const QString level = entry.value(QLatin1String("level")).toString();
        if (level == QLatin1String("error") || level == QLatin1String("warning"))
            errors << QStringLiteral("log %1: %2 %3")
                          .arg(level, entry.value(QLatin1String("text")).toString(),
                               entry.value(QLatin1String("url")).toString());
    } else if (method == QLatin1String("Network.requestWillBeSent")) {
        // Recorded before the request goes out, so one that fails later is listed too, and a
        // redirect adds an entry for each hop.
        const QJsonObject request = params.value(QLatin1String("request")).toObject();
        requests << PageRequest{QUrl(request.value(QLatin1String("url")).toString()),
                                request.value(QLatin1String("headers")).toObject()};
    }
}
