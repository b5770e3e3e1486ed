#include "inputchecks.h"

#include "arguments.h"

#include <targeting/targetexpressionparser.h>

#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <cstdio>
#include <unistd.h>

using namespace mirelo::server;

void mirelo::server::checkProductId(const std::string &id)
{
    if (id.empty() || id.size() > 255)
        throw UsageError("a product identifier has 1 to 255 characters");
    for (const char c : id) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == 0x7f)
            throw UsageError("the product identifier \"" + id + "\" holds a space, a control character or a \"/\"");
    }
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
    // The parser traces its work on standard output, which is for the command's result:
    // the trace is kept aside and shown on standard error when it explains a refusal.
    Vantora::TargetExpressionParser parser;
    std::FILE *trace = std::tmpfile();
    std::fflush(stdout);
    const int savedStdout = ::dup(STDOUT_FILENO);
    if (trace)
        ::dup2(::fileno(trace), STDOUT_FILENO);
    const bool parsed = parser.parse(QString::fromStdString(target));
    std::fflush(stdout);
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    if (trace && !parsed) {
        std::rewind(trace);
        char buffer[4096];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, trace)) > 0)
            std::fwrite(buffer, 1, read, stderr);
    }
    if (trace)
        std::fclose(trace);
    if (!parsed)
        throw UsageError("the target \"" + target + "\" is not a valid target expression");
}
