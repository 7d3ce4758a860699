/*
 * Loads the CUPS client library into a table of function pointers, once per process.
 * ServerConnection uses that table to connect to the server the library currently resolves. A
 * timeout callback polls every kPollSeconds, and the connection is kept only if a CUPS-Get-Default
 * request gets an answer. Destinations reads the destination list over a live connection and frees
 * it with the object. Find and NameOf translate between "name/instance" strings and entries.
 */
#include "cups_client.h"

#include <sys/socket.h>

#include <chrono>

#include "platform/dynamic_library.h"
#include "platform/stop_request.h"

namespace {

const std::vector<std::string> kCupsLibraryNames = {"libcups.so.2", "libcups.so"};

CupsClient LoadClient(const platform::DynamicLibrary& library) {
    CupsClient client;
    client.getDests = library.Function<decltype(client.getDests)>("cupsGetDests2");
    client.freeDests = library.Function<decltype(client.freeDests)>("cupsFreeDests");
    client.setServer = library.Function<decltype(client.setServer)>("cupsSetServer");
    client.setPort = library.Function<decltype(client.setPort)>("ippSetPort");
    client.getDest = library.Function<decltype(client.getDest)>("cupsGetDest");
    client.setDests = library.Function<decltype(client.setDests)>("cupsSetDests2");
    client.getNamedDest = library.Function<decltype(client.getNamedDest)>("cupsGetNamedDest");
    client.getOption = library.Function<decltype(client.getOption)>("cupsGetOption");
    client.getJobs = library.Function<decltype(client.getJobs)>("cupsGetJobs2");
    client.freeJobs = library.Function<decltype(client.freeJobs)>("cupsFreeJobs");
    client.printFile = library.Function<decltype(client.printFile)>("cupsPrintFile2");
    client.lastErrorString =
        library.Function<decltype(client.lastErrorString)>("cupsLastErrorString");
    client.server = library.Function<decltype(client.server)>("cupsServer");
    client.port = library.Function<decltype(client.port)>("ippPort");
    client.encryption = library.Function<decltype(client.encryption)>("cupsEncryption");
    client.connect = library.Function<decltype(client.connect)>("httpConnect2");
    client.setTimeout = library.Function<decltype(client.setTimeout)>("httpSetTimeout");
    client.closeConnection = library.Function<decltype(client.closeConnection)>("httpClose");
    client.newRequest = library.Function<decltype(client.newRequest)>("ippNewRequest");
    client.doRequest = library.Function<decltype(client.doRequest)>("cupsDoRequest");
    client.deleteIpp = library.Function<decltype(client.deleteIpp)>("ippDelete");
    return client;
}

// How often a wait on the server looks at the clock and the stop flag.
constexpr double kPollSeconds = 0.2;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool CupsClient::Usable() const {
    return getDests && freeDests && setServer && setPort && getDest && setDests && getNamedDest &&
           getOption && getJobs && freeJobs && printFile && lastErrorString && server && port &&
           encryption && connect && setTimeout && closeConnection && newRequest && doRequest &&
           deleteIpp;
}

std::string CupsClient::LastError() const {
    const char* text = lastErrorString();
    // A null or empty message from the library is replaced by a fixed text, so callers always have
    // something to show.
    return text && *text ? text : "the print server did not answer";
}

const CupsClient& Cups() {
    // Function-local static: the library is opened and its symbols looked up at the first call
    // only.
    static const CupsClient client = LoadClient(platform::OptionalLibrary(kCupsLibraryNames));
    return client;
}

ServerConnection::ServerConnection(const CupsClient& cups) : m_cups(cups) {
    // Clearing the remembered server first makes the server() and port() calls below report the
    // current configuration, not a value left on this thread.
    m_cups.ForgetServer();
    const char* host = m_cups.server();
    const int port = m_cups.port();
    if (!host || !*host) return;
    // A socket path is kept as is, while a host gets its port appended, e.g. "localhost" with 631
    // gives "localhost:631".
    m_server = host[0] == '/' ? host : std::string(host) + ":" + std::to_string(port);
    // Any address family is allowed; the argument 1 is the library's blocking flag, and the
    // connect wait is limited to kConnectMilliseconds.
    m_http = m_cups.connect(host, port, nullptr, AF_UNSPEC, m_cups.encryption(), 1,
                            kConnectMilliseconds, nullptr);
    if (!m_http) return;
    // The deadline must be set before the callback is installed, because KeepWaiting reads it on
    // every poll.
    m_deadline = SteadySeconds() + kExchangeLimitSeconds;
    // While a request waits, the library calls KeepWaiting every kPollSeconds, and a zero result
    // ends the wait.
    m_cups.setTimeout(m_http, kPollSeconds, &ServerConnection::KeepWaiting, this);
    if (Answers()) return;
    // A server that accepted the connection but gave no answer is dropped, leaving Get() null.
    m_cups.closeConnection(m_http);
    m_http = nullptr;
}

bool ServerConnection::Answers() const {
    // cupsDoRequest takes ownership of the request it is given, so only the response needs
    // deleting.
    ipp_t* response = m_cups.doRequest(m_http, m_cups.newRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (!response) return false;
    m_cups.deleteIpp(response);
    return true;
}

ServerConnection::~ServerConnection() {
    if (m_http) m_cups.closeConnection(m_http);
}

int ServerConnection::KeepWaiting(http_t*, void* self) {
    const auto* connection = static_cast<const ServerConnection*>(self);
    // Returns nonzero to keep waiting; a stop request or a passed deadline returns zero.
    return !platform::StopRequested() && SteadySeconds() < connection->m_deadline;
}

Destinations::Destinations(const CupsClient& cups, const ServerConnection& server) : m_cups(cups) {
    if (!server.Get()) return;
    m_count = m_cups.getDests(server.Get(), &m_dests);
    // A negative count or a null list is treated as no destinations, so begin() equals end().
    if (m_count < 0 || !m_dests) m_count = 0;
}

Destinations::~Destinations() {
    if (m_dests) m_cups.freeDests(m_count, m_dests);
}

cups_dest_t* Destinations::Find(const std::string& fullName) const {
    const auto [name, instance] = SplitDestinationName(fullName);
    if (name.empty()) return nullptr;
    return m_cups.getDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), m_count,
                          m_dests);
}

std::string NameOf(const cups_dest_t& dest) {
    std::string name = dest.name ? dest.name : "";
    if (dest.instance && *dest.instance) name += std::string("/") + dest.instance;
    return name;
}

std::pair<std::string, std::string> SplitDestinationName(const std::string& fullName) {
    const std::size_t slash = fullName.find('/');
    // Only the first slash splits: "a/b/c" gives "a" and "b/c", and a name with no slash has an
    // empty instance.
    if (slash == std::string::npos) return {fullName, {}};
    return {fullName.substr(0, slash), fullName.substr(slash + 1)};
}
