/*
 * Talks to the service over TCP with one connection per command. Query connects, sends the command
 * wrapped in ServiceCommands/Command elements and ended by a zero byte, reads the reply and
 * disconnects. Load parses the reply with pugixml and turns an ErrorCode element, or a missing
 * expected element, into a failure. Each query method returns 1 on success and 0 on failure, with
 * Fail storing the code and message in m_nLastError and m_strLastError. Results land in m_version
 * and m_modules, and GetFirstModule and GetNextModule walk the modules with m_nModuleCursor.
 */
#include "common/vesk_service_connection.h"

#include <sys/socket.h>

#include <pugixml.hpp>

#include "platform/sockets.h"

namespace {

std::string Command(const std::string& text) {
    return "<ServiceCommands><Command>" + text + "</Command></ServiceCommands>";
}

// The element wherever it is in the reply.
pugi::xml_node Find(const pugi::xml_document& document, const char* name) {
    // Searches depth-first over the whole document; the first element with that name wins, and a
    // null node, which tests false, comes back when there is none.
    return document.find_node(
        [name](pugi::xml_node node) { return std::string_view(node.name()) == name; });
}

std::string TextOf(pugi::xml_node node, const char* child) {
    return node.child(child).text().as_string();
}

}  // namespace

// Always 0, so a caller can return Fail(...) as its own failure.
int CVeskServiceConnection::Fail(int code, std::string text) {
    m_nLastError = code;
    m_strLastError = std::move(text);
    return 0;
}

int CVeskServiceConnection::Connect() {
    Disconnect();
    int error = 0;
    m_socket = platform::ConnectTcp(m_strHost, m_nPort, error);
    if (m_socket < 0)
        return Fail(error, "cannot connect to " + m_strHost + ":" + std::to_string(m_nPort));
    return 1;
}

void CVeskServiceConnection::Disconnect() {
    platform::CloseSocket(m_socket);
}

// Reads up to the reply's zero byte, or until the service closes the
// connection or pauses for longer than m_nPauseTimeoutMs.
int CVeskServiceConnection::ReadReply(std::string& reply) {
    // The first wait uses m_nReplyTimeoutMs; once data has arrived, each later wait uses
    // m_nPauseTimeoutMs. A timeout or a closed connection still returns 1 with whatever arrived,
    // possibly nothing.
    reply.clear();
    int timeout = m_nReplyTimeoutMs;
    char buffer[4096];
    for (;;) {
        const auto waited = platform::WaitReadable(m_socket, timeout, nullptr);
        if (waited == platform::WaitResult::TimedOut) break;
        if (waited != platform::WaitResult::Ready) return Fail(errno, "the connection failed");
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received < 0) return Fail(errno, "the connection failed");
        if (received == 0) break;
        reply.append(buffer, static_cast<size_t>(received));
        // Anything after the zero byte is dropped: a chunk of "<R/>", a zero byte and "xyz" leaves
        // "<R/>".
        if (const size_t zero = reply.find('\0'); zero != std::string::npos) {
            reply.resize(zero);
            break;
        }
        timeout = m_nPauseTimeoutMs;
    }
    return 1;
}

int CVeskServiceConnection::Query(const std::string& command, std::string& reply) {
    if (!Connect()) return 0;
    const std::string request = Command(command) + '\0';
    const bool sent = platform::SendAll(m_socket, request.data(), request.size());
    const int got = sent ? ReadReply(reply) : Fail(errno, "the command could not be sent");
    // Closed whether the send and the read succeeded or not.
    Disconnect();
    return got;
}

int CVeskServiceConnection::Load(const std::string& reply, pugi::xml_document& document,
                                 const char* required) {
    if (!document.load_string(reply.c_str())) return Fail(0, "Bad Response");
    // Checked before the required element, so an error reply fails with the service's code and
    // ErrorMsg text (empty if absent) even when it also holds that element.
    if (const pugi::xml_node code = Find(document, "ErrorCode"))
        return Fail(code.text().as_int(), Find(document, "ErrorMsg").text().as_string());
    if (!Find(document, required)) return Fail(0, "Bad Response");
    return 1;
}

int CVeskServiceConnection::QueryVersionStatus() {
    std::string reply;
    pugi::xml_document document;
    if (!Query("QUERY VERSIONSTATE", reply) || !Load(reply, document, "ServiceVersion")) return 0;
    const pugi::xml_node version = Find(document, "ServiceVersion");
    m_version = {TextOf(version, "ProductType"), TextOf(version, "Version"),
                 TextOf(version, "Machine"), TextOf(version, "Build"),
                 TextOf(version, "BuildNumber")};
    return 1;
}

int CVeskServiceConnection::QueryLockStatus(std::string& state) {
    std::string reply;
    pugi::xml_document document;
    if (!Query("QUERY LOCKSTATE", reply) || !Load(reply, document, "LockState")) return 0;
    state = Find(document, "LockState").text().as_string();
    return 1;
}

int CVeskServiceConnection::LockService(const std::string& key) {
    std::string reply;
    pugi::xml_document document;
    return Query("LOCK " + key, reply) && Load(reply, document, "Results");
}

int CVeskServiceConnection::UnlockService(const std::string& key) {
    std::string reply;
    pugi::xml_document document;
    return Query("UNLOCK " + key, reply) && Load(reply, document, "Results");
}

int CVeskServiceConnection::QueryModules() {
    std::string reply;
    pugi::xml_document document;
    if (!Query("QUERY MODULES", reply) || !Load(reply, document, "Results")) return 0;
    m_modules.clear();
    m_nModuleCursor = 0;
    // Collects every Module element anywhere in the reply, each stored by its Name child (empty
    // when that child is missing).
    for (pugi::xpath_node found : document.select_nodes("//Module"))
        m_modules.push_back({TextOf(found.node(), "Name")});
    return 1;
}

const SVC_MODULEINFO* CVeskServiceConnection::GetFirstModule() {
    m_nModuleCursor = 0;
    return GetNextModule();
}

const SVC_MODULEINFO* CVeskServiceConnection::GetNextModule() {
    // The pointer is into m_modules and stays valid only until the next QueryModules clears the
    // list.
    return m_nModuleCursor < m_modules.size() ? &m_modules[m_nModuleCursor++] : nullptr;
}
