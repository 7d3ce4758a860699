#pragma once
// CVeskServiceConnection: the client of the module service (TCP port 4021),
// which reports its version, lock state and installed modules in XML.
//
// Each query connects, sends one command ("<ServiceCommands><Command>...
// </Command></ServiceCommands>" and a zero byte), reads the reply up to its
// zero byte or the end of the connection, and disconnects. A reply that is
// not the expected XML sets the last error "Bad Response"; one with
// <ErrorCode>/<ErrorMsg> sets those.
#include <cstdint>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

struct SVC_MODULEINFO {
    std::string m_strName;
};

struct SVC_VERSIONINFO {
    std::string m_strProductType;
    std::string m_strVersion;
    std::string m_strMachine;
    std::string m_strBuild;
    std::string m_strBuildNumber;
};

class CVeskServiceConnection {
  public:
    static constexpr std::uint16_t kDefaultPort = 4021;

    void SetHostName(const std::string& host) { m_strHost = host; }
    void SetPort(std::uint16_t port) { m_nPort = port; }
    int Connect();
    void Disconnect();

    int QueryVersionStatus();
    int QueryLockStatus(std::string& state);
    int LockService(const std::string& key);
    int UnlockService(const std::string& key);
    int QueryModules();
    const SVC_MODULEINFO* GetFirstModule();
    const SVC_MODULEINFO* GetNextModule();

    const SVC_VERSIONINFO& GetVersion() const { return m_version; }
    // The last error: a socket errno or the service's error code, and its text.
    int GetLastError() const { return m_nLastError; }
    const std::string& GetLastErrorText() const { return m_strLastError; }

    // How long the reply may take to begin, and to go on after a pause.
    int m_nReplyTimeoutMs = 10000;
    int m_nPauseTimeoutMs = 1000;

  private:
    // Sends the command and reads the reply; 0 on failure.
    int Query(const std::string& command, std::string& reply);
    int ReadReply(std::string& reply);
    // Parses the reply; 0 (with the last error set) for one that is not XML,
    // reports an error, or lacks the element `required`.
    int Load(const std::string& reply, pugi::xml_document& document, const char* required);
    int Fail(int code, std::string text);

    std::string m_strHost = "localhost";
    std::uint16_t m_nPort = kDefaultPort;
    int m_socket = -1;
    int m_nLastError = 0;
    std::string m_strLastError;
    SVC_VERSIONINFO m_version;
    std::vector<SVC_MODULEINFO> m_modules;
    std::size_t m_nModuleCursor = 0;
};
