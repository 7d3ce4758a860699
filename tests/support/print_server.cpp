/*
 * Drives the print server through the harness script, passing a command and the state directory;
 * the script leaves the server's address and error log in that directory.
 */
#include "support/print_server.h"

#include <cstdlib>

namespace testsupport {

PrintServer::PrintServer() {
    // Only a zero exit status counts as started.
    m_started = Run("start") == 0;
    if (m_started) m_address = ReadFile(m_state.File("server"));
    while (!m_address.empty() && m_address.back() == '\n') m_address.pop_back();
}

PrintServer::~PrintServer() {
    if (m_started) Run("stop");
}

std::string PrintServer::Log() const {
    return ReadFile(m_state.File("log/error_log"));
}

int PrintServer::Run(const std::string& command) const {
    return std::system(
        ("'" VESK_CUPS_SERVER_SCRIPT "' " + command + " '" + m_state.Path() + "' >/dev/null")
            .c_str());
}

}  // namespace testsupport
