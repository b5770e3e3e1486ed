// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "http/token.h"
#include "ops/log.h"
#include "server.h"

#include <QtCore/QUrl>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include <charconv>
#include <limits>
#include <memory>

using namespace mirelo::server;

namespace {

const std::string help =
    std::string("Usage: mirelo-server serve [--listen 127.0.0.1:8080] [--accept-any-product]\n"
                "                           [--token-file FILE] [--retention-days N] [OPTIONS]\n"
                "\n"
                "Receives the reports that applications submit to http://HOST:PORT/receiver/submit/PRODUCT,\n"
                "stores them, answers with the product's active surveys, and serves the dashboard at\n"
                "http://HOST:PORT/dashboard/.\n"
                "\n"
                "Options:\n"
                "  --listen ADDRESS:PORT  the IP address and port to listen on (default 127.0.0.1:8080;\n"
                "                         [::1]:8080 for IPv6; port 0 picks a free one)\n"
                "  --accept-any-product   store reports of products not added (and add them)\n"
                "  --token-file FILE      the token that the dashboard's data routes require as\n"
                "                         'Authorization: Bearer TOKEN'; without it they are refused\n"
                "  --retention-days N     delete reports older than N days, at start and daily\n"
                "  --redirect-probe URL   send the applications' probe on to the server at URL\n"
                "  --threads N            I/O threads (default: one per processor, at most 4)\n"
                "  --max-connections N    open connections at most (default: three quarters of the\n"
                "                         descriptor limit, less 64); at the cap the connection that\n"
                "                         has sent the least of its request for the longest is closed\n"
                "  --max-pending-bytes N  bytes held for requests not yet received whole, for all\n"
                "                         connections together (default 256M; suffixes K, M, G);\n"
                "                         past it requests get 503 with Retry-After\n"
                "  --header-timeout S     seconds a request's header section may take (default 5)\n"
                "  --request-timeout S    seconds a whole request may take (default 10)\n"
                "  --writer-queue-reports N\n"
                "                         reports waiting for their commit at most (default 10000)\n"
                "  --writer-queue-bytes N their bytes at most (default 64M; suffixes K, M, G);\n"
                "                         past either bound reports get 503 with Retry-After\n"
                "  --commit-timeout S     seconds a report may wait for its commit before it gets\n"
                "                         503 and is not stored (default 10)\n"
                "  --metrics-listen ADDRESS:PORT\n"
                "                         serve GET /metrics (Prometheus' text format) there without\n"
                "                         the token, instead of behind it on --listen\n"
                "  --log-level LEVEL      error, warning, notice (default) or info, which adds one\n"
                "                         line per request (method, route, status, bytes, duration),\n"
                "                         or debug\n"
                "  --log-format FORMAT    text (default), logfmt or json\n")
    + std::string(databaseHelp);

struct ListenAddress
{
    std::string address;
    unsigned short port = 0;
};

ListenAddress parseListen(std::string_view option, const std::string &text)
{
    // "[::1]:8080" for IPv6, "127.0.0.1:8080" otherwise.
    const std::string name = "--" + std::string(option);
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError(name + " needs ADDRESS:PORT, such as 127.0.0.1:8080");
    std::string address = text.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string port = text.substr(colon + 1);
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
        throw UsageError(name + " has no valid port in \"" + text + "\"");
    boost::system::error_code invalid;
    boost::asio::ip::make_address(address, invalid);
    if (invalid)
        throw UsageError(name + " has no valid IP address in \"" + text + "\"");
    return {address, static_cast<unsigned short>(std::stoi(port))};
}

// A size such as "268435456", "256M" or "1G", in bytes.
std::size_t parseBytes(std::string_view option, const std::string &text)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const std::string_view unit(end, std::size_t(text.data() + text.size() - end));
    // The unit's place in "KMG", plus one; none for bytes.
    constexpr std::string_view units = "KMG";
    const std::size_t place = unit.size() == 1 ? units.find(unit.front()) : std::string_view::npos;
    const std::size_t power = unit.empty() ? 0 : place + 1;
    if (error != std::errc() || number == 0 || (!unit.empty() && place == std::string_view::npos)
        || number > (std::numeric_limits<std::size_t>::max() >> (10 * power)))
        throw UsageError("--" + std::string(option) + " needs a number of bytes, such as 268435456 or 256M");
    return number << (10 * power);
}

std::string displayAddress(const std::string &address, unsigned short port)
{
    const bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

// The server opens (and may create) its database before it binds, so an address it cannot
// have is found out first, while nothing has been made yet.
void checkAddressFree(const std::string &address, unsigned short port)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(context);
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(address), port);
    boost::system::error_code error;
    probe.open(endpoint.protocol(), error);
    if (!error)
        probe.set_option(boost::asio::socket_base::reuse_address(true), error);
    if (!error)
        probe.bind(endpoint, error);
    if (error)
        throw std::runtime_error("cannot listen on " + displayAddress(address, port) + ": " + error.message());
}

} // namespace

int mirelo::server::serveCommand(const std::vector<std::string> &words)
{
    const Arguments arguments(words, {{"listen", true},
                                      {"accept-any-product", false},
                                      {"token-file", true},
                                      {"retention-days", true},
                                      {"redirect-probe", true},
                                      {"threads", true},
                                      {"max-connections", true},
                                      {"max-pending-bytes", true},
                                      {"header-timeout", true},
                                      {"request-timeout", true},
                                      {"writer-queue-reports", true},
                                      {"writer-queue-bytes", true},
                                      {"commit-timeout", true},
                                      {"metrics-listen", true},
                                      {"log-level", true},
                                      {"log-format", true}});
    if (arguments.help())
        return printHelp(help);
    arguments.expectPositional(0, "");

    ServerOptions options;
    options.databaseUrl = arguments.databaseUrl();
    if (const auto listen = arguments.value("listen")) {
        const ListenAddress address = parseListen("listen", *listen);
        options.address = address.address;
        options.port = address.port;
    }
    if (const auto listen = arguments.value("metrics-listen")) {
        const ListenAddress address = parseListen("metrics-listen", *listen);
        options.metricsAddress = address.address;
        options.metricsPort = address.port;
    }
    options.acceptAnyProduct = arguments.has("accept-any-product");
    if (const auto tokenFile = arguments.value("token-file"))
        options.token = readTokenFile(*tokenFile);
    options.retentionDays = arguments.number("retention-days", 1).value_or(0);
    options.threads = arguments.number("threads", 1).value_or(0);
    options.maxConnections = std::size_t(arguments.number("max-connections", 1).value_or(0));
    if (const auto bytes = arguments.value("max-pending-bytes"))
        options.maxPendingBytes = parseBytes("max-pending-bytes", *bytes);
    if (const auto seconds = arguments.number("header-timeout", 1))
        options.headerTimeout = std::chrono::seconds(*seconds);
    if (const auto seconds = arguments.number("request-timeout", 1))
        options.readTimeout = std::chrono::seconds(*seconds);
    if (const auto reports = arguments.number("writer-queue-reports", 1))
        options.writerQueueReports = std::size_t(*reports);
    if (const auto bytes = arguments.value("writer-queue-bytes"))
        options.writerQueueBytes = parseBytes("writer-queue-bytes", *bytes);
    if (const auto seconds = arguments.number("commit-timeout", 1))
        options.commitDeadline = std::chrono::seconds(*seconds);
    const auto level = logLevelNamed(arguments.value("log-level").value_or("notice"));
    if (!level)
        throw UsageError("--log-level is one of error, warning, notice, info and debug");
    const auto format = logFormatNamed(arguments.value("log-format").value_or("text"));
    if (!format)
        throw UsageError("--log-format is one of text, logfmt and json");
    configureLog(*level, *format);
    if (const auto redirect = arguments.value("redirect-probe")) {
        const QUrl url(QString::fromStdString(*redirect), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            throw UsageError("--redirect-probe needs an http or https address");
        options.probeRedirect = *redirect;
    }

    checkAddressFree(options.address, options.port);
    if (!options.metricsAddress.empty())
        checkAddressFree(options.metricsAddress, options.metricsPort);
    std::unique_ptr<Server> running;
    try {
        running = std::make_unique<Server>(options);
    } catch (const boost::system::system_error &error) {
        std::string addresses = displayAddress(options.address, options.port);
        if (!options.metricsAddress.empty())
            addresses += " or " + displayAddress(options.metricsAddress, options.metricsPort);
        throw std::runtime_error("cannot listen on " + addresses + ": " + error.code().message());
    }
    Server &server = *running;
    // The database URL may carry a password, so only its kind is shown.
    std::string started = "mirelo-server: storing reports in " + server.engineName() + "; listening on "
                          + displayAddress(options.address, server.port());
    if (server.metricsPort() != 0)
        started += "; metrics on " + displayAddress(options.metricsAddress, server.metricsPort()) + "metrics";
    log(LogLevel::Notice, started);
    server.runUntilSignalled();
    log(LogLevel::Notice, "mirelo-server: stopped");
    return 0;
}
