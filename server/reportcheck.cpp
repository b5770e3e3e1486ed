/*
 * Checks a report body and rewrites it as compact JSON. A scan of the raw text bounds the nesting,
 * then Qt parses it and the top level must be an object; the first test to fail returns its
 * message with an empty json.
 */
#include "reportcheck.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace mirelo::server;

namespace {

// Measured before the JSON parser sees the text, which recurses once per level.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // With the limit at 32, the 32nd open level passes and the 33rd is refused.
            if (++depth > maximumReportDepth)
                return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

} // namespace

CheckedReport mirelo::server::checkReport(std::string_view body)
{
    if (nestsTooDeep(body))
        return {{}, "the report nests deeper than " + std::to_string(maximumReportDepth) + " levels"};
    QJsonParseError error;
    // fromRawData() does not copy, so the bytes of body must stay in place during the parse.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(body.data(), qsizetype(body.size())), &error);
    if (error.error != QJsonParseError::NoError)
        return {{}, "the report is not valid JSON: " + error.errorString().toStdString()};
    if (!document.isObject())
        return {{}, "the report is not a JSON object"};
    return {document.toJson(QJsonDocument::Compact).toStdString(), {}};
}
