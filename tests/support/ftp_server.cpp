/*
 * Starts a harness FTP server through the shell with its state directory as the last argument,
 * then reads the port it chose from that directory's "port" file; the destructor runs the script's
 * stop command on the same directory. The credentials follow from the kind alone. Marks and Log
 * read files the server writes into the state directory.
 */
#include "support/ftp_server.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

}  // namespace

FtpServer::FtpServer(const std::string& kind, const std::string& mode) : m_kind(kind) {
    const bool vsftpd = kind == "vsftpd";
    m_user = vsftpd ? "anonymous" : "ftpuser";
    m_password = vsftpd ? "guest@" : "secret";
    std::string command = Quoted(VESK_FTP_SERVER_SCRIPT) + " start " + kind + " ";
    // Only pyftpdlib takes a mode argument.
    if (!vsftpd) command += mode + " ";
    command += Quoted(m_state.Path()) + " >/dev/null";
    // A failed start leaves m_port at 0, so Started() is false.
    if (std::system(command.c_str()) != 0) return;
    const std::string port = FileExists(m_state.File("port")) ? ReadFile(m_state.File("port")) : "";
    m_port = std::atoi(port.c_str());
}

FtpServer::~FtpServer() {
    const std::string command =
        Quoted(VESK_FTP_SERVER_SCRIPT) + " stop " + Quoted(m_state.Path()) + " >/dev/null";
    [[maybe_unused]] const int stopped = std::system(command.c_str());
}

std::string FtpServer::LoginDirectory() const {
    // vsftpd without chroot shows the real path; pyftpdlib its virtual root.
    return m_kind == "vsftpd" ? Home() : "/";
}

int FtpServer::Marks(const std::string& event) const {
    if (!FileExists(m_state.File(event))) return 0;
    const std::string text = ReadFile(m_state.File(event));
    // Each newline-ended line in the event file is one mark; a missing file counts as zero.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string FtpServer::Log() const {
    std::string log;
    for (const char* name : {"server.log", "vsftpd.log"})
        if (FileExists(m_state.File(name))) log += ReadFile(m_state.File(name));
    return log;
}

}  // namespace testsupport
