/*
 * Serves the SOAP service over HTTP or HTTPS with libmicrohttpd, which calls AnswerRequest several
 * times for each request and RequestDone once the request ends. On the first call a Request is
 * created and the password is checked before any body is read. Body chunks are then kept only for
 * authorized callers, within a per-message limit and a limit across all connections. The final
 * call goes to Finish, which picks the answer and passes POSTed envelopes to Service::Handle. Impl
 * holds the daemon, the TLS material, the buffered byte count and the PasswordGuard, all shared by
 * every connection.
 */
#include "scheduler/remote/soap_http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/sockets.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/password_guard.h"
#include "scheduler/remote/soap_client.h"
#include "scheduler/remote/soap_service.h"

namespace soap {
namespace {

constexpr unsigned kStatusUnauthorized = 401;
constexpr unsigned kStatusTooLarge = 413;
constexpr unsigned kStatusMethodNotAllowed = 405;
constexpr const char* kRealm = "tidewatch";
// Upper bound on the certificate and key files read by ReadPem: 1 MiB.
constexpr std::size_t kMaxPemBytes = std::size_t{1} << 20;
constexpr unsigned kStatusBusy = 503;
// The bodies of all connections together: two of the largest at once.
constexpr std::size_t kMaxBufferedBytes = 2 * kMaxSoapMessageBytes;

// None is kept apart from Wrong so that a request without credentials is never counted as a failed
// guess.
enum class Credentials { None, Wrong, Right };

// One request as it arrives.
struct Request {
    // Set only when both the name and the password match; without it Finish answers 401.
    bool authorized = false;
    // The caller's address owes a wait for wrong passwords: seconds left.
    long long owedSeconds = 0;
    // Once tooLarge or busy is set, further chunks are not kept, and Finish turns the flag into a
    // fault.
    bool tooLarge = false;
    bool busy = false;
    std::string body;
};

// A caller that sent no credentials (an HTTP client's first try, before the
// challenge) has guessed nothing.
Credentials Offered(MHD_Connection* connection) {
    char* password = nullptr;
    // libmicrohttpd returns both strings allocated for the caller, or null when the request has no
    // Basic credentials. Only a pair of both counts as an attempt.
    char* user = MHD_basic_auth_get_username_password(connection, &password);
    Credentials offered = Credentials::None;
    if (user && password)
        offered = std::strcmp(user, kUserName) == 0 && VerifyControlSecret(password)
                      ? Credentials::Right
                      : Credentials::Wrong;
    // The password is zeroed before it is freed, so its text does not stay in released memory.
    if (password) {
        std::memset(password, 0, std::strlen(password));
        MHD_free(password);
    }
    if (user) MHD_free(user);
    return offered;
}

std::string CallerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // With no address information the empty string is used as the caller's key.
    return info ? platform::HostOf(info->client_addr) : std::string();
}

MHD_Result Send(MHD_Connection* connection, unsigned status, const std::string& body,
                const char* contentType) {
    // MHD_RESPMEM_MUST_COPY makes the library copy the bytes, so body may be destroyed once this
    // returns. Destroying the response after queueing only drops this function's reference.
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    MHD_Result queued;
    // A 401 goes through the Basic-auth helper, so the reply carries the challenge for kRealm and
    // an HTTP client can retry with credentials.
    if (status == kStatusUnauthorized)
        queued = MHD_queue_basic_auth_fail_response(connection, kRealm, response);
    else
        queued = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result SendTooManyWrong(MHD_Connection* connection, long long owedSeconds) {
    const std::string body = "too many wrong passwords from this address: try again in " +
                             std::to_string(owedSeconds) + " s\n";
    MHD_Response* response = MHD_create_response_from_buffer(
        body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    // Retry-After carries the same whole seconds as the body, so a client can wait without parsing
    // the text.
    MHD_add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER,
                            std::to_string(owedSeconds).c_str());
    const MHD_Result queued = MHD_queue_response(
        connection, static_cast<unsigned>(kStatusTooManyWrongPasswords), response);
    MHD_destroy_response(response);
    return queued;
}

std::string EndpointOf(MHD_Connection* connection, bool tls) {
    const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
    return std::string(tls ? "https://" : "http://") + (host ? host : "localhost") + kServicePath;
}

}  // namespace

struct HttpServer::Impl {
    Service& service;
    MHD_Daemon* daemon = nullptr;
    bool tls = false;
    std::string certificate;
    std::string key;
    // Bytes held in the bodies of all requests (only the server's thread
    // touches it).
    std::size_t buffered = 0;
    PasswordGuard guard;

    MHD_Result Answer(MHD_Connection* connection, const char* method, const char* data,
                      std::size_t* size, void** state);
    MHD_Result Finish(MHD_Connection* connection, const char* method, Request& request);
    void CheckPassword(MHD_Connection* connection, Request& request);
    // Subtracts this body's size from buffered and swaps in an empty string to free its storage. A
    // second call is harmless because the body is then empty.
    void Release(Request& request) {
        buffered -= request.body.size();
        std::string().swap(request.body);
    }
};

MHD_Result HttpServer::Impl::Answer(MHD_Connection* connection, const char* method,
                                    const char* data, std::size_t* size, void** state) {
    // libmicrohttpd keeps *state per request. It is null on the first call, which carries only the
    // headers, so the password is checked before any byte of the body is taken.
    auto* request = static_cast<Request*>(*state);
    if (!request) {
        request = new Request;
        CheckPassword(connection, *request);
        *state = request;
        return MHD_YES;
    }
    if (*size != 0) {
        // The body of a caller without the password is read and dropped.
        if (request->authorized && !request->tooLarge && !request->busy) {
            // Both limits count the chunk about to be added. For example, if two connections
            // already hold nearly kMaxSoapMessageBytes each, a third caller's first chunk goes
            // over kMaxBufferedBytes and marks that caller busy, even though its own size is
            // within the limit.
            request->tooLarge = request->body.size() + *size > kMaxSoapMessageBytes;
            request->busy = buffered + *size > kMaxBufferedBytes;
            if (request->tooLarge || request->busy) {
                // Whatever was held so far is released at once, so the global count frees room for
                // other callers. The flags then keep later chunks from being stored.
                Release(*request);
            } else {
                request->body.append(data, *size);
                buffered += *size;
            }
        }
        *size = 0;
        return MHD_YES;
    }
    return Finish(connection, method, *request);
}

void HttpServer::Impl::CheckPassword(MHD_Connection* connection, Request& request) {
    const std::string caller = CallerAddress(connection);
    // While a wait is owed the credentials are not even read, so no guess is checked or counted
    // during the wait. Seconds round up: 1.2 s owed is reported as 2.
    if (const auto owed = guard.WaitOwed(caller); owed.count() > 0) {
        request.owedSeconds = std::chrono::ceil<std::chrono::seconds>(owed).count();
        return;
    }
    const Credentials offered = Offered(connection);
    request.authorized = offered == Credentials::Right;
    // A right password clears the address's record and a wrong one adds to it. A request without
    // credentials changes neither.
    if (offered == Credentials::Right) guard.NoteSuccess(caller);
    if (offered == Credentials::Wrong) guard.NoteFailure(caller);
}

MHD_Result HttpServer::Impl::Finish(MHD_Connection* connection, const char* method,
                                    Request& request) {
    const char* textXml = "text/xml; charset=utf-8";
    // The order matters. The wait and the password come before any method, so even the service
    // description needs the password; the size flags are looked at only for POST.
    if (request.owedSeconds > 0) return SendTooManyWrong(connection, request.owedSeconds);
    if (!request.authorized)
        return Send(connection, kStatusUnauthorized, "the control password is needed\n",
                    "text/plain");
    if (std::strcmp(method, "GET") == 0)
        return Send(connection, kStatusOk, ServiceDescription(EndpointOf(connection, tls)),
                    textXml);
    if (std::strcmp(method, "POST") != 0)
        return Send(connection, kStatusMethodNotAllowed, "POST a SOAP envelope\n", "text/plain");
    // busy is answered with 503 and a server fault, because the same request may be accepted
    // later. tooLarge gets 413 and a client fault.
    if (request.busy)
        return Send(connection, kStatusBusy, BuildFault(false, "the service is busy; try again"),
                    textXml);
    if (request.tooLarge)
        return Send(connection, kStatusTooLarge,
                    BuildFault(true, "the request is larger than the service accepts"), textXml);
    // A missing SOAPAction header is passed on as an empty action, which Service::Handle accepts.
    const char* action = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPAction");
    const Reply reply = service.Handle(action ? action : "", request.body);
    return Send(connection, static_cast<unsigned>(reply.status), reply.body, textXml);
}

namespace {

// Passes the C callback on to Impl; server is the m_impl pointer registered in Start.
MHD_Result AnswerRequest(void* server, MHD_Connection* connection, const char*, const char* method,
                         const char*, const char* data, std::size_t* size, void** state) {
    return static_cast<HttpServer::Impl*>(server)->Answer(connection, method, data, size, state);
}

// Runs once per request however it ended, so the bytes it held leave buffered even when Finish
// never ran.
void RequestDone(void* server, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    auto* request = static_cast<Request*>(*state);
    if (!request) return;
    static_cast<HttpServer::Impl*>(server)->Release(*request);
    delete request;
    *state = nullptr;
}

bool ReadPem(const std::string& path, std::string& contents, std::string& error) {
    const int code = platform::ReadWholeFile(path, contents, kMaxPemBytes);
    if (code == 0) return true;
    error = "cannot read " + path + ": " + platform::DescribeFileError(code);
    return false;
}

}  // namespace

// The initializers follow the order of Impl's members: service, daemon, tls, certificate, key,
// buffered, guard.
HttpServer::HttpServer(Service& service)
    : m_impl(new Impl{service, nullptr, false, {}, {}, 0, {}}) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const ServerOptions& options, std::string& error) {
    // Stopping first lets Start be called again to rebind with new options.
    Stop();
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address = nullptr;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG;
    // The address must be a numeric IPv4 or IPv6 literal; host names are refused. The port is also
    // written into the sockaddr, in network byte order.
    if (inet_pton(AF_INET, options.address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(options.port);
        address = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, options.address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(options.port);
        address = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        error = "not an IP address: " + options.address;
        return false;
    }
    // A non-empty certificate file alone turns HTTPS on. The certificate and key texts are kept in
    // Impl for as long as the daemon may use them.
    m_impl->tls = !options.certificateFile.empty();
    if (m_impl->tls) {
        if (options.keyFile.empty()) {
            error = "HTTPS needs a key file as well as the certificate";
            return false;
        }
        if (!ReadPem(options.certificateFile, m_impl->certificate, error) ||
            !ReadPem(options.keyFile, m_impl->key, error))
            return false;
        flags |= MHD_USE_TLS;
    }
    // When TLS is off, MHD_OPTION_END takes the place of MHD_OPTION_HTTPS_MEM_CERT and ends the
    // option list, so the certificate and key arguments after it are never read.
    m_impl->daemon = MHD_start_daemon(
        flags, options.port, nullptr, nullptr, &AnswerRequest, m_impl.get(), MHD_OPTION_SOCK_ADDR,
        address, MHD_OPTION_NOTIFY_COMPLETED, &RequestDone, m_impl.get(),
        MHD_OPTION_CONNECTION_LIMIT, kMaxConnections, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
        m_impl->tls ? MHD_OPTION_HTTPS_MEM_CERT : MHD_OPTION_END, m_impl->certificate.c_str(),
        MHD_OPTION_HTTPS_MEM_KEY, m_impl->key.c_str(), MHD_OPTION_END);
    if (!m_impl->daemon) {
        error = "cannot serve on " + options.address + " port " + std::to_string(options.port) +
                (options.port < 1024 ? " (ports below 1024 need privileges)" : "") +
                " (in use, not an address of this machine, or a bad certificate)";
        return false;
    }
    return true;
}

void HttpServer::Stop() {
    // Resetting daemon makes a second Stop, and the destructor after a Stop, do nothing.
    if (m_impl->daemon) MHD_stop_daemon(m_impl->daemon);
    m_impl->daemon = nullptr;
}

// Reads the port from the daemon. It differs from options.port when 0 was asked for and the system
// picked a port, and it is 0 when the server is not running.
std::uint16_t HttpServer::BoundPort() const {
    if (!m_impl->daemon) return 0;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m_impl->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

// Accepts "host", "host:port", "[ipv6]" and "[ipv6]:port". A text without a colon is taken as a
// host, so "8080" sets the address, while ":8080" changes only the port. options is written only
// after every check passes, so on false it is unchanged.
bool ParseListenAddress(const std::string& text, ServerOptions& options) {
    std::string host = text;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') return false;
            port = text.substr(close + 2);
            if (port.empty()) return false;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        if (text.find(':') != colon) return false;  // a bare IPv6 address needs brackets
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return false;
    }
    int number = 0;
    // ParseInt alone would accept " 80" or "+80", so the digit check limits the port to plain
    // decimal digits, up to 65535.
    if (!port.empty() && (!ParseInt(port, number) || number < 0 || number > 65535 ||
                          port.find_first_not_of("0123456789") != std::string::npos))
        return false;
    if (!host.empty()) options.address = host;
    if (!port.empty()) options.port = static_cast<std::uint16_t>(number);
    return true;
}

}  // namespace soap
