// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "store/store.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <iostream>

using namespace mirelo::server;

namespace {

std::string arrivalText(std::int64_t receivedAt)
{
    // Written with a "Z": Qt 6.4 has that UTC only as a time spec, which Qt 6.9 deprecates
    // (a QTimeZone there would be written "+00:00").
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QTimeZone utc(QTimeZone::UTC);
#else
    const Qt::TimeSpec utc = Qt::UTC;
#endif
    return QDateTime::fromMSecsSinceEpoch(receivedAt, utc).toString(Qt::ISODateWithMs).toStdString();
}

// Quotes every field and doubles the quotes within it, so the commas of the JSON do not split the
// column: {"a":1} becomes "{""a"":1}".
std::string csvField(std::string_view text)
{
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

int run(const Arguments &arguments)
{
    arguments.expectPositional(1, "the product identifier");
    const std::string format = arguments.value("format").value_or("jsonl");
    if (format != "jsonl" && format != "csv")
        throw UsageError("unknown format \"" + format + "\": use jsonl or csv");
    const std::string &product = arguments.positional().front();

    const auto store = openDatabase(arguments, Store::Access::ReadOnly);
    if (!store->hasProduct(product))
        throw std::runtime_error("there is no product " + product);
    // Reports are stored as compact JSON, so each fits one line as it is.
    if (format == "csv")
        std::cout << "received_at,report\n";
    store->forEachReport(product, [&](std::int64_t receivedAt, std::string_view json) {
        if (format == "csv")
            std::cout << arrivalText(receivedAt) << ',' << csvField(json) << '\n';
        else
            std::cout << "{\"receivedAt\":\"" << arrivalText(receivedAt) << "\",\"report\":" << json << "}\n";
    });
    std::cout.flush();
    if (!std::cout)
        throw std::runtime_error("cannot write to standard output");
    return 0;
}

const std::vector<Option> options{
    {"format", "FORMAT", "jsonl (default) or csv"},
};

} // namespace

const Command mirelo::server::exportCommand{
    "export",
    "PRODUCT",
    "write a product's reports to standard output",
    "Writes the product's reports to standard output, oldest first, one a line with the time it arrived (UTC). "
    "jsonl gives {\"receivedAt\": ..., \"report\": {...}} lines; csv gives the columns received_at and report. "
    "Reads only: creates no database.",
    options,
    run,
};
