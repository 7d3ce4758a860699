/*
 * Starts a harness mail server through the shell with a state directory, and reads its ports from
 * files the server writes there. Messages and Envelopes read the files of the "messages" directory
 * by extension. Deliver and MailboxSize work on the Maildir under "home/mailuser" in the same
 * directory. The destructor runs the script's stop command.
 */
#include "support/mail_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// A missing or empty port file gives 0, the value Started() treats as not started.
unsigned ReadPort(const std::string& path) {
    const std::string text = FileExists(path) ? ReadFile(path) : "";
    return text.empty() ? 0 : static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

std::string Mailbox(const TempDir& state) {
    return state.File("home/mailuser/Maildir");
}

}  // namespace

MailServer::MailServer(const std::string& kind, const std::string& mode) {
    std::string command = Quoted(VESK_MAIL_SERVER_SCRIPT) + " start " + kind + " ";
    // Only the SMTP kind takes a mode argument.
    if (kind == "smtp") command += mode + " ";
    command += Quoted(m_state.Path()) + " >/dev/null";
    if (std::system(command.c_str()) == 0) m_port = ReadPort(m_state.File("port"));
}

MailServer::~MailServer() {
    const std::string command =
        Quoted(VESK_MAIL_SERVER_SCRIPT) + " stop " + Quoted(m_state.Path()) + " >/dev/null";
    [[maybe_unused]] const int stopped = std::system(command.c_str());
}

unsigned MailServer::TlsPort() const {
    return ReadPort(m_state.File("tls_port"));
}

std::string MailServer::Log() const {
    std::string log;
    for (const char* name : {"server.log", "dovecot.log"})
        if (FileExists(m_state.File(name))) log += ReadFile(m_state.File(name));
    return log;
}

std::vector<std::string> MailServer::Received(const char* extension) const {
    std::vector<std::string> names;
    const std::string directory = m_state.File("messages");
    // No "messages" directory yet means nothing received, not an error.
    if (!std::filesystem::is_directory(directory)) return {};
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == extension) names.push_back(entry.path().string());
    // Sorting by path makes the order follow the file names the server chose, not the order of
    // directory iteration.
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names) texts.push_back(ReadFile(name));
    return texts;
}

std::vector<std::string> MailServer::Messages() const {
    return Received(".eml");
}

std::vector<std::string> MailServer::Envelopes() const {
    return Received(".env");
}

void MailServer::Deliver(const std::string& name, const std::string& text) const {
    // A new message goes into the Maildir's "new" folder.
    const std::string path = Mailbox(m_state) + "/new/" + name;
    WriteFile(path, text);
    // The server reads the mailbox as its owner (nobody under root).
    struct stat owner {};
    // The file takes the owner of the Maildir so the server can read it; if stat fails, the file
    // keeps the test's ownership.
    if (stat(Mailbox(m_state).c_str(), &owner) == 0) [[maybe_unused]]
        const int changed = chown(path.c_str(), owner.st_uid, owner.st_gid);
}

std::size_t MailServer::MailboxSize() const {
    std::size_t count = 0;
    // Counts every entry in "new" and "cur"; directory_iterator throws filesystem_error if either
    // folder is missing.
    for (const char* folder : {"/new", "/cur"})
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(Mailbox(m_state) + folder))
            ++count;
    return count;
}

}  // namespace testsupport
