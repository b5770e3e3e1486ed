// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "log.h"
#include "server.h"
#include "store/store.h"
#include "token.h"

#include <QtCore/QUrl>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include <memory>

using namespace mirelo::server;

namespace {

const std::string help =
    std::string("Usage: mirelo-server serve [--listen 127.0.0.1:8080] [--accept-any-product]\n"
                "                           [--token-file FILE] [--retention-days N]\n"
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
                "  --threads N            I/O threads (default: one per processor, at most 4)\n")
    + std::string(databaseHelp);

void parseListen(const std::string &text, ServerOptions &options)
{
    // "[::1]:8080" for IPv6, "127.0.0.1:8080" otherwise.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError("--listen needs ADDRESS:PORT, such as 127.0.0.1:8080");
    std::string address = text.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string port = text.substr(colon + 1);
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
        throw UsageError("--listen has no valid port in \"" + text + "\"");
    boost::system::error_code invalid;
    boost::asio::ip::make_address(address, invalid);
    if (invalid)
        throw UsageError("--listen has no valid IP address in \"" + text + "\"");
    options.address = address;
    options.port = static_cast<unsigned short>(std::stoi(port));
}

std::string displayAddress(const ServerOptions &options, unsigned short port)
{
    const bool v6 = options.address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options.address + "]" : options.address) + ":" + std::to_string(port) + "/";
}

// The server opens (and may create) its database before it binds, so an address it cannot
// have is found out first, while nothing has been made yet.
void checkAddressFree(const ServerOptions &options)
{
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(context);
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address(options.address), options.port);
    boost::system::error_code error;
    probe.open(endpoint.protocol(), error);
    if (!error)
        probe.set_option(boost::asio::socket_base::reuse_address(true), error);
    if (!error)
        probe.bind(endpoint, error);
    if (error)
        throw std::runtime_error("cannot listen on " + displayAddress(options, options.port) + ": " + error.message());
}

} // namespace

int mirelo::server::serveCommand(const std::vector<std::string> &words)
{
    const Arguments arguments(words, {{"listen", true},
                                      {"accept-any-product", false},
                                      {"token-file", true},
                                      {"retention-days", true},
                                      {"redirect-probe", true},
                                      {"threads", true}});
    if (arguments.help())
        return printHelp(help);
    arguments.expectPositional(0, "");

    ServerOptions options;
    options.databaseUrl = arguments.databaseUrl();
    if (const auto listen = arguments.value("listen"))
        parseListen(*listen, options);
    options.acceptAnyProduct = arguments.has("accept-any-product");
    if (const auto tokenFile = arguments.value("token-file"))
        options.token = readTokenFile(*tokenFile);
    options.retentionDays = arguments.number("retention-days", 1).value_or(0);
    options.threads = arguments.number("threads", 1).value_or(0);
    if (const auto redirect = arguments.value("redirect-probe")) {
        const QUrl url(QString::fromStdString(*redirect), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            throw UsageError("--redirect-probe needs an http or https address");
        options.probeRedirect = *redirect;
    }

    checkAddressFree(options);
    std::unique_ptr<Server> running;
    try {
        running = std::make_unique<Server>(options);
    } catch (const boost::system::system_error &error) {
        throw std::runtime_error("cannot listen on " + displayAddress(options, options.port) + ": "
                                 + error.code().message());
    }
    Server &server = *running;
    // The database URL may carry a password, so only its kind is shown.
    logLine(std::string("mirelo-server: storing reports in ")
            + (server.engine() == Database::Engine::Sqlite ? "SQLite" : "PostgreSQL") + "; listening on "
            + displayAddress(options, server.port()));
    server.runUntilSignalled();
    logLine("mirelo-server: stopped");
    return 0;
}
