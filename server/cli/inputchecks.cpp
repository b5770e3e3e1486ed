// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "inputchecks.h"

#include "arguments.h"
#include "common/productid.h"

#include "targetexpressionparser.h"

#include <QtCore/QUrl>
#include <QtCore/QUuid>

using namespace mirelo::server;

void mirelo::server::checkProductId(const std::string &id)
{
    if (!isValidProductId(id))
        throw UsageError("the product identifier \"" + id
                         + "\" is not 1 to 255 characters of UTF-8 without spaces, control characters and \"/\"");
}

std::string mirelo::server::surveyUuid(const std::string &text)
{
    // The forms the library accepts in an offer, and nothing looser.
    const bool braced = text.size() == 38 && text.front() == '{' && text.back() == '}';
    const QUuid uuid = braced || (text.size() == 36 && text.front() != '{')
                           ? QUuid::fromString(QString::fromStdString(text))
                           : QUuid();
    if (uuid.isNull())
        throw UsageError("\"" + text + "\" is not a uuid such as 3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    return uuid.toString(QUuid::WithoutBraces).toStdString();
}

void mirelo::server::checkSurveyUrl(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || parsed.host().isEmpty())
        throw UsageError("the survey's url \"" + url + "\" is not an http or https address");
}

void mirelo::server::checkTarget(const std::string &target)
{
    // The parser names the reason of a refusal as a warning, which Qt writes to standard error.
    if (!Vantora::TargetExpressionParser().parse(QString::fromStdString(target)))
        throw UsageError("the target \"" + target + "\" is not a valid target expression");
}
