#pragma once
// CSchedulerServer: one connection of the control protocol, on a thread of
// its own. The client lists the tasks and starts, stops and pauses the
// schedule; every command but NOOP, HELP, QUIT, LOGON and PASSWORD waits for
// a PASSWORD that matches the control secret (control_secret.h). A wrong
// password is logged and answered ever more slowly, counted by the client's
// address across its connections (password_guard.h).
#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <string>

#include "common/simple_protocol_server.h"
#include "scheduler/remote/control_settings.h"

class CScheduler;
class PasswordGuard;
class TaskListCache;

class CSchedulerServer : public CSimpleProtocolServer {
  public:
    using LogFunction = std::function<void(const std::string& text)>;

    // A reply the client does not take within this time ends the connection.
    static constexpr int kSendTimeoutSeconds = 30;
    // The published password of old clients (AllowLegacyPassword).
    static constexpr const char* kLegacyPassword = "KWRZ";
    // How much nicer than the rest of the daemon a connection's thread runs:
    // a busy client must not take the processor from the schedule's loop.
    static constexpr int kConnectionNiceness = 10;

    // Takes ownership of the connected socket; Start() serves it. LIST
    // replies come from `tasks`, and wrong passwords are counted in `guard`,
    // both shared by the connections to `scheduler`.
    CSchedulerServer(int socket, CScheduler& scheduler, TaskListCache& tasks, PasswordGuard& guard,
                     const ControlSettings& settings, LogFunction log);
    ~CSchedulerServer() override;

    const std::string& PeerAddress() const { return m_strPeer; }
    bool IsLoggedOn() const { return m_bLoggedOn; }

  protected:
    void Go() override;
    void SendWelcome() override;
    bool CheckAbort() override;
    bool PreprocessLine(const std::string& line) override;

  private:
    struct Command {
        const char* word;
        ProtocolHandler handler;
        // Served before a correct PASSWORD.
        bool open;
    };
    // The commands, matched without regard to case in this order.
    static std::span<const Command> Commands();
    static const Command* FindCommand(const std::string& word);

    static int Logon(CSimpleProtocolServer& server, const std::string& argument);
    static int Quit(CSimpleProtocolServer& server, const std::string& argument);
    static int Password(CSimpleProtocolServer& server, const std::string& argument);
    static int Credits(CSimpleProtocolServer& server, const std::string& argument);
    static int Help(CSimpleProtocolServer& server, const std::string& argument);
    static int Noop(CSimpleProtocolServer& server, const std::string& argument);
    static int List(CSimpleProtocolServer& server, const std::string& argument);
    static int StartSchedule(CSimpleProtocolServer& server, const std::string& argument);
    static int StopSchedule(CSimpleProtocolServer& server, const std::string& argument);
    static int PauseSchedule(CSimpleProtocolServer& server, const std::string& argument);
    static int Delete(CSimpleProtocolServer& server, const std::string& argument);

    bool AcceptsPassword(const std::string& offered) const;
    bool WaitForGuard(std::chrono::milliseconds wait);
    void Log(const std::string& text) const;

    CScheduler& m_scheduler;
    TaskListCache& m_tasks;
    PasswordGuard& m_guard;
    ControlSettings m_settings;
    LogFunction m_log;
    std::string m_strPeer;
    // The peer's address without its port: what wrong passwords count by.
    std::string m_strPeerHost;
    std::string m_strUser;
    std::atomic<bool> m_bLoggedOn{false};
    int m_nConnection;
};
