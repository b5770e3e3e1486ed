// SPDX-FileCopyrightText: 2026 The Mirelo developers
// SPDX-License-Identifier: MIT

#include "arguments.h"
#include "commands.h"
#include "http/token.h"
#include "ops/log.h"
#include "server.h"
#include "servesettings.h"

#include <QtCore/QUrl>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include <charconv>
#include <csignal>
#include <limits>
#include <map>
#include <memory>
#include <type_traits>

using namespace mirelo::server;

namespace {

// A parsed ADDRESS:PORT. The address is kept without the brackets of IPv6, which displayAddress()
// puts back; port 0 asks for a free port.
struct ListenAddress
{
    std::string address;
    unsigned short port = 0;
};

ListenAddress parseListen(const Setting &setting)
{
    // "[::1]:8080" for IPv6, "127.0.0.1:8080" otherwise.
    const std::string &text = setting.value;
    // The last colon separates the port, as an IPv6 address has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080". A lone "[::1]" splits into "[:" and "1]" and fails as a
    // port.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        throw UsageError(setting.origin + " needs ADDRESS:PORT, such as 127.0.0.1:8080");
    std::string address = text.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        address = address.substr(1, address.size() - 2);
    const std::string port = text.substr(colon + 1);
    // The order matters: only one to five digits reach std::stoi(), which therefore neither throws
    // nor overflows. "99999" gets that far and is refused by the range.
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) > 65535)
        throw UsageError(setting.origin + " has no valid port in \"" + text + "\"");
    boost::system::error_code invalid;
    // The form with an error code does not throw, so the refusal can name where the setting came
    // from. Host names are not resolved: "localhost:8080" is refused.
    boost::asio::ip::make_address(address, invalid);
    if (invalid)
        throw UsageError(setting.origin + " has no valid IP address in \"" + text + "\"");
    return {address, static_cast<unsigned short>(std::stoi(port))};
}

// A size such as "268435456", "256M" or "1G", in bytes.
std::size_t parseBytes(const Setting &setting)
{
    const std::string &text = setting.value;
    std::size_t number = 0;
    // Reads the leading digits and stops at the first other character, so the rest is the unit:
    // "256M" gives 256 and "M". A sign or an empty text is an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    const std::string_view unit(end, std::size_t(text.data() + text.size() - end));
    // The unit's place in "KMG", plus one; none for bytes.
    constexpr std::string_view units = "KMG";
    const std::size_t place = unit.size() == 1 ? units.find(unit.front()) : std::string_view::npos;
    // K, M and G give 1, 2 and 3, each standing for ten bits of shift. For an unknown unit npos +
    // 1 wraps to 0, and the check below refuses it by its place.
    const std::size_t power = unit.empty() ? 0 : place + 1;
    // The limit is shifted down instead of the number up, so an overflow is found before it
    // happens. 0, a small "m" and units of two letters such as "MB" are refused too.
    if (error != std::errc() || number == 0 || (!unit.empty() && place == std::string_view::npos)
        || number > (std::numeric_limits<std::size_t>::max() >> (10 * power)))
        throw UsageError(setting.origin + " needs a number of bytes, such as 268435456 or 256M");
    // For "256M" this is 256 << 20, or 268435456.
    return number << (10 * power);
}

// The kinds of values the options of serve take, each set into its member of the server's options.
template<auto member>
void count(ServeSettings &settings, const Setting &setting)
{
    using Count = std::remove_reference_t<decltype(settings.server.*member)>;
    // The member is a template argument, so each instance is a plain function that fits the
    // pointer Option::apply, which could not carry the member along. The number is converted to
    // the member's own type.
    settings.server.*member = Count(wholeNumber(setting, 1));
}

template<auto member>
void seconds(ServeSettings &settings, const Setting &setting)
{
    settings.server.*member = std::chrono::seconds(wholeNumber(setting, 1));
}

template<auto member>
void bytes(ServeSettings &settings, const Setting &setting)
{
    settings.server.*member = parseBytes(setting);
}

// The value is parsed in full before either member is set, so a refused one leaves the settings as
// they were.
void listen(ServeSettings &settings, const Setting &setting)
{
    const ListenAddress address = parseListen(setting);
    settings.server.address = address.address;
    settings.server.port = address.port;
}

// An address that is not empty is what makes runServe() check and name a second listener.
void metricsListen(ServeSettings &settings, const Setting &setting)
{
    const ListenAddress address = parseListen(setting);
    settings.server.metricsAddress = address.address;
    settings.server.metricsPort = address.port;
}

// "never" is another spelling of 0, which keeps the reports for ever.
void retentionDays(ServeSettings &settings, const Setting &setting)
{
    settings.server.retentionDays = setting.value == "never" ? 0 : wholeNumber(setting, 0);
}

// The URL is parsed only to check it; what is stored is the text as it was given.
void redirectProbe(ServeSettings &settings, const Setting &setting)
{
    const QUrl url(QString::fromStdString(setting.value), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw UsageError(setting.origin + " needs an http or https address");
    settings.server.probeRedirect = setting.value;
}

// Only records the level. runServe() and Reload pass it to configureLog() together with the
// format.
void logLevel(ServeSettings &settings, const Setting &setting)
{
    const auto level = logLevelNamed(setting.value);
    if (!level)
        throw UsageError(setting.origin + " is one of error, warning, notice, info and debug");
    settings.logLevel = *level;
}

void logFormat(ServeSettings &settings, const Setting &setting)
{
    const auto format = logFormatNamed(setting.value);
    if (!format)
        throw UsageError(setting.origin + " is one of text, logfmt and json");
    settings.logFormat = *format;
}

// The order here is that of the help, the manual page and serveSettings(). The closing true marks
// a live setting and must agree with what Reload hands to the running server: the token, the
// retention and the two log settings. Marking another option live without extending Reload would
// log its change as made while the server keeps the old value.
const std::vector<Option> definitions{
    {"listen", "ADDRESS:PORT",
     "the IP address and port to listen on (default 127.0.0.1:8080; [::1]:8080 for IPv6; port 0 picks a free one)",
     listen},
    {"accept-any-product",
     {},
     "store reports of products not added (and add them)",
     [](ServeSettings &settings, const Setting &setting) { settings.server.acceptAnyProduct = truth(setting); }},
    {"token-file", "FILE",
     "the token that the dashboard's data routes and /metrics require as 'Authorization: Bearer TOKEN', the file's "
     "first line; without it they are refused",
     [](ServeSettings &settings, const Setting &setting) { settings.server.token = readTokenFile(setting.value); },
     true},
    {"retention-days", "N",
     "delete reports older than N days, at start and daily; 0 or never keeps them for ever (the default)",
     retentionDays, true},
    {"redirect-probe", "URL", "send the applications' probe on to the server at URL", redirectProbe},
    {"threads", "N", "I/O threads (default: one per processor, at most 4)", count<&ServerOptions::threads>},
    {"max-connections", "N",
     "open connections at most (default: three quarters of the descriptor limit, less 64); at the cap the "
     "connection that has sent the least of its request for the longest is closed",
     count<&ServerOptions::maxConnections>},
    {"max-pending-bytes", "N",
     "bytes held for requests not yet received whole, for all connections together (default 256M; suffixes K, M, "
     "G); past it requests get 503 with Retry-After",
     bytes<&ServerOptions::maxPendingBytes>},
    {"header-timeout", "S", "seconds a request's header section may take (default 5)",
     seconds<&ServerOptions::headerTimeout>},
    {"request-timeout", "S", "seconds a whole request may take (default 10)", seconds<&ServerOptions::readTimeout>},
    {"writer-queue-reports", "N", "reports waiting for their commit at most (default 10000)",
     count<&ServerOptions::writerQueueReports>},
    {"writer-queue-bytes", "N",
     "their bytes at most (default 64M; suffixes K, M, G); past either bound reports get 503 with Retry-After",
     bytes<&ServerOptions::writerQueueBytes>},
    {"commit-timeout", "S",
     "seconds a report may wait for its commit before it gets 503 and is not stored (default 10)",
     seconds<&ServerOptions::commitDeadline>},
    {"metrics-listen", "ADDRESS:PORT",
     "serve GET /metrics (Prometheus' text format) there without the token, instead of behind it on --listen",
     metricsListen},
    {"log-level", "LEVEL",
     "error, warning, notice (default) or info, which adds one line per request (method, route, status, bytes, "
     "duration), or debug",
     logLevel, true},
    {"log-format", "FORMAT", "text (default), logfmt or json", logFormat, true},
};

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
    // Lets the address be bound while old connections of an earlier run still linger on it. Each
    // step runs only if the one before succeeded, so the error reported is the first.
    if (!error)
        probe.set_option(boost::asio::socket_base::reuse_address(true), error);
    // Binding is enough to find out; the probe never listens, and its destructor gives the address
    // back for the server to take.
    if (!error)
        probe.bind(endpoint, error);
    if (error)
        throw std::runtime_error("cannot listen on " + displayAddress(address, port) + ": " + error.message());
}

// The settings' values as given, to tell what a reload changed.
std::map<std::string, std::string, std::less<>> valuesOf(const Arguments &arguments)
{
    std::map<std::string, std::string, std::less<>> values;
    // Each setting gets an entry, an unset one an empty string, so Reload can look up all of them
    // without a missing key. For token-file the value is the path, not the token.
    for (const Option &option : settings())
        values[std::string(option.name)] = arguments.value(option.name).value_or(std::string());
    return values;
}

/*! Reads the configuration again for the running \a server: takes over the token and the
 *  live settings, and names the other changes, which need a restart. Keeps everything as
 *  it is when the configuration cannot be taken.
 */
class Reload
{
public:
    // Keeps references, so the server and the arguments must outlive it; in runServe() both last
    // until runUntilSignalled() has returned. The values at the start are what the first reload is
    // compared with.
    Reload(Server &server, const Arguments &arguments)
        : server(server)
        , given(arguments)
        , inEffect(valuesOf(arguments))
    {}

    void operator()()
    {
        try {
            // Everything that reads and checks the new configuration comes first. An exception
            // here reaches the handler before any setting has changed.
            const Arguments fresh = given.reread();
            const ServeSettings settings = serveSettings(fresh);
            const auto values = valuesOf(fresh);
            std::string changes;
            std::string needRestart;
            // Qualified because the local variable named settings hides the function.
            for (const Option &option : mirelo::server::settings()) {
                const std::string &now = values.at(std::string(option.name));
                std::string &before = inEffect.at(std::string(option.name));
                if (now == before)
                    continue;
                if (option.live) {
                    changes += "; " + std::string(option.name) + " is now " + (now.empty() ? "unset" : now);
                    // Only live settings move the point of comparison. For the others it stays at
                    // the value from the start: threads changed from 4 to 8 is named at every
                    // reload until a restart, and no longer once it is back at 4.
                    before = now;
                } else {
                    needRestart += std::string(needRestart.empty() ? "" : ", ") + std::string(option.name);
                }
            }
            // Done on every reload, even when token-file still names the same path, since the
            // content of the file may have changed. That is also why the result, not the
            // comparison above, tells whether the token changed.
            const bool tokenChanged = server.replaceToken(settings.server.token);
            server.setRetentionDays(settings.server.retentionDays);
            configureLog(settings.logLevel, settings.logFormat);
            std::string line = "mirelo-server: reloaded the configuration"
                               + (fresh.configurationFile().empty() ? std::string(" (no file)")
                                                                    : " from " + fresh.configurationFile());
            line += tokenChanged ? "; the token changed" : "; the token is unchanged";
            line += changes;
            if (!needRestart.empty())
                line += "; restart the server to apply the change of " + needRestart;
            log(LogLevel::Notice, line);
        } catch (const std::exception &error) {
            // The error is logged and goes no further, so a mistake in the file does not stop a
            // running server.
            log(LogLevel::Error,
                std::string("mirelo-server: cannot reload the configuration, the settings in use stay: ")
                    + error.what());
        }
    }

private:
    Server &server;
    const Arguments &given;
    std::map<std::string, std::string, std::less<>> inEffect;
};

// Blocks until the server is told to stop. The steps go from cheap to lasting: arguments,
// settings, log, addresses, and only then the server with its database.
int runServe(const Arguments &arguments)
{
    // Until the server watches for it, a reload must not end the process.
    std::signal(SIGHUP, SIG_IGN);
    arguments.expectPositional(0, "");
    const ServeSettings settings = serveSettings(arguments);
    const ServerOptions &options = settings.server;
    // Set before the first message, so that the start is already logged at the wanted level and in
    // the wanted format.
    configureLog(settings.logLevel, settings.logFormat);

    checkAddressFree(options.address, options.port);
    if (!options.metricsAddress.empty())
        checkAddressFree(options.metricsAddress, options.metricsPort);
    // Declared outside the try block, which covers only the construction: an error while the
    // server runs is not reported as a failure to listen.
    std::unique_ptr<Server> running;
    try {
        running = std::make_unique<Server>(options);
    } catch (const boost::system::system_error &error) {
        // An address can still be taken between the check and the server's own bind. The exception
        // does not say which of the two failed, so the message names both.
        std::string addresses = displayAddress(options.address, options.port);
        if (!options.metricsAddress.empty())
            addresses += " or " + displayAddress(options.metricsAddress, options.metricsPort);
        throw std::runtime_error("cannot listen on " + addresses + ": " + error.code().message());
    }
    Server &server = *running;
    // The port comes from the server, not from the options, where it may be 0 for a free one.
    std::string started = "mirelo-server: storing reports in " + server.engineName() + " at "
                          + displayedUrl(options.databaseUrl) + " (" + arguments.database().origin + "); listening on "
                          + displayAddress(options.address, server.port());
    if (server.metricsPort() != 0)
        started += "; metrics on " + displayAddress(options.metricsAddress, server.metricsPort()) + "metrics";
    log(LogLevel::Notice, started);
    // The Reload object is handed over as the action for a reload. Once this returns, the server
    // has stopped.
    server.runUntilSignalled(Reload(server, arguments));
    log(LogLevel::Notice, "mirelo-server: stopped");
    return 0;
}

} // namespace

// Makes the table of this file reachable for settings(), which adds it to --database.
const std::vector<Option> &mirelo::server::serveOptions()
{
    return definitions;
}

// Starts from the defaults of ServeSettings and applies only the options that were given
// somewhere. Used at the start and at each reload, so both check the values alike; a bad one
// throws.
ServeSettings mirelo::server::serveSettings(const Arguments &arguments)
{
    ServeSettings settings;
    for (const Option &option : mirelo::server::settings()) {
        // apply needs no test for null: settings() takes over only those common options that have
        // it, and each option of serve has one.
        if (const std::optional<Setting> setting = arguments.setting(option.name))
            option.apply(settings, *setting);
    }
    // Comes after the loop to replace what --database set there; it also supplies the database
    // when no setting names one.
    settings.server.databaseUrl = arguments.database().value;
    return settings;
}

// The empty line in the description separates two paragraphs, which wrapped() and the manual page
// keep apart.
const Command mirelo::server::serveCommand{
    "serve",
    {},
    "answer the applications and the dashboard",
    "Receives the reports that applications submit to http://HOST:PORT/receiver/submit/PRODUCT, stores them, "
    "answers with the product's active surveys, and serves the dashboard at http://HOST:PORT/dashboard/, "
    "GET /health (204 while it runs) and GET /ready (204 while the database takes reports, 503 otherwise).\n\n"
    "On SIGHUP it reads its configuration file and token file again, and takes over the settings that say so; on "
    "SIGTERM or SIGINT it answers the requests it has read, for ten seconds at most, and exits.",
    definitions,
    runServe,
};
