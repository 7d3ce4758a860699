/*
 * Handles one control connection's line protocol. Each command word maps to a static handler
 * through the dispatch table built in the constructor. Replies are numbered lines, 250 for success
 * and 5xx for refusal or failure. Until PASSWORD succeeds, PreprocessLine turns away every command
 * not marked open. Password attempts go through the shared PasswordGuard, keyed by the peer's
 * host, so wrong guesses from one address slow down all of that address's connections. START,
 * STOP, PAUSE and DELETE act on the shared scheduler. DELETE also invalidates the shared task-list
 * cache and saves the schedule when it has a path.
 */
#include "scheduler/remote/scheduler_server.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/format_text.h"
#include "common/text_case.h"
#include "platform/sockets.h"
#include "platform/stop_request.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/password_guard.h"
#include "scheduler/remote/task_list_cache.h"
#include "scheduler/tasks/scheduler.h"

namespace {

constexpr const char* kVersion = "1.0";
constexpr const char* kBuild = "1";
// A task list goes out in pieces of about this size.
constexpr std::size_t kListChunkBytes = 16 * 1024;
// Ten digits are enough for INT_MAX, so longer text is refused before it is converted.
constexpr std::size_t kMaxTaskIdDigits = 10;
// The highest niceness value. A connection thread is never pushed past it.
constexpr int kNicest = 19;

// Numbers the connections for log lines. It only counts up for the life of the process.
std::atomic<int> g_nConnections{0};

// Handlers are registered only by this class's constructor, so the server they receive is a
// CSchedulerServer.
CSchedulerServer& Self(CSimpleProtocolServer& server) {
    return static_cast<CSchedulerServer&>(server);
}

// Accepts 1 to 10 ASCII digits within int range. "42" gives 42 and "2147483648" is refused. "-1",
// "+1" and " 1" fail the digit check before strtoll sees them.
bool ParseTaskId(const std::string& text, int& id) {
    if (text.empty() || text.size() > kMaxTaskIdDigits) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return false;
    id = static_cast<int>(value);
    return true;
}

}  // namespace

CSchedulerServer::CSchedulerServer(int socket, CScheduler& scheduler, TaskListCache& tasks,
                                   PasswordGuard& guard, const ControlSettings& settings,
                                   LogFunction log)
    : CSimpleProtocolServer(socket, {}),
      m_scheduler(scheduler),
      m_tasks(tasks),
      m_guard(guard),
      m_settings(settings),
      m_log(std::move(log)),
      m_strPeer(platform::PeerName(socket)),
      m_strPeerHost(platform::PeerHost(socket)),
      m_nConnection(++g_nConnections) {
    std::vector<ProtocolCommand> table;
    // The table is built from Commands(), so a command added there is dispatched and also covered
    // by the log-on check.
    for (const Command& command : Commands()) table.push_back({command.word, command.handler});
    SetDispatchTable(std::move(table));
    SetMaxLineBytes(settings.maxLineBytes);
    m_nIdleTimeoutSeconds = settings.idleTimeoutSeconds;
    // With a send timeout, a peer that stops reading makes a send fail after kSendTimeoutSeconds
    // instead of blocking this thread for good.
    const timeval sendTimeout{kSendTimeoutSeconds, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
}

CSchedulerServer::~CSchedulerServer() {
    Stop();
}

void CSchedulerServer::Go() {
    const auto thread = static_cast<id_t>(::gettid());
    // getpriority can rightly return -1, so errno, cleared first, is the only sign of failure. On
    // failure the priority is left alone.
    errno = 0;
    const int niceness = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, thread, std::min(niceness + kConnectionNiceness, kNicest));
    CSimpleProtocolServer::Go();
}

void CSchedulerServer::SendWelcome() {
    if (m_strPeer.empty()) {
        InitiateShutdown();  // no address, no word
        return;
    }
    Send("250 Quorvane Scheduler Service Version %s Build %s ready\r\n", kVersion, kBuild);
}

bool CSchedulerServer::CheckAbort() {
    return platform::StopRequested();
}

// Commands that need a log-on are refused here, before their handlers.
bool CSchedulerServer::PreprocessLine(const std::string& line) {
    // An empty line, or any line once logged on, goes on to normal dispatch. Returning true means
    // the line was answered here.
    if (line.empty() || m_bLoggedOn) return false;
    std::string word;
    std::string argument;
    SplitProtocolCommand(line, word, argument);
    const Command* command = FindCommand(word);
    // Unknown words go on, so the dispatcher gives its own answer to them.
    if (command == nullptr || command->open) return false;
    Send("530 Log on first: PASSWORD <password>\r\n");
    return true;
}

const CSchedulerServer::Command* CSchedulerServer::FindCommand(const std::string& word) {
    for (const Command& command : Commands())
        if (EqualsNoCase(word, command.word)) return &command;
    return nullptr;
}

void CSchedulerServer::Log(const std::string& text) const {
    if (m_log)
        m_log("Control connection " + std::to_string(m_nConnection) + " from " + m_strPeer + ": " +
              text);
}

bool CSchedulerServer::AcceptsPassword(const std::string& offered) const {
    if (VerifyControlSecret(offered)) return true;
    // The legacy word is accepted only when the settings allow it, and it is compared without
    // regard to case.
    return m_settings.allowLegacyPassword && EqualsNoCase(offered, kLegacyPassword);
}

// Waits what the peer's address owes for its wrong passwords; false when a
// stop came first.
bool CSchedulerServer::WaitForGuard(std::chrono::milliseconds wait) {
    // Wait returns true when the stop event fires, so false here means the wait was cut short.
    return wait.count() <= 0 || !m_stopEvent.Wait(static_cast<int>(wait.count()));
}

int CSchedulerServer::Logon(CSimpleProtocolServer& server, const std::string& argument) {
    // LOGON only records a name for log lines. It grants nothing, since only PASSWORD sets
    // m_bLoggedOn.
    Self(server).m_strUser = argument;
    server.Send("250 %s... successful\r\n", argument.c_str());
    return 1;
}

int CSchedulerServer::Quit(CSimpleProtocolServer& server, const std::string&) {
    server.Send("250 Logging off\r\n");
    server.InitiateShutdown();
    return 1;
}

int CSchedulerServer::Password(CSimpleProtocolServer& server, const std::string& argument) {
    CSchedulerServer& self = Self(server);
    // Another connection from the address may have guessed wrong meanwhile.
    if (!self.WaitForGuard(self.m_guard.WaitOwed(self.m_strPeerHost))) return 1;
    if (self.AcceptsPassword(argument)) {
        self.m_bLoggedOn = true;
        self.m_guard.NoteSuccess(self.m_strPeerHost);
        self.Log("logged on as '" + self.m_strUser + "'");
        server.Send("250 %s has been logged on!\r\n", self.m_strUser.c_str());
        return 1;
    }
    const int failures = self.m_guard.NoteFailure(self.m_strPeerHost);
    self.Log("wrong control password (" + std::to_string(failures) + " from this address)");
    // The peer waits out the new delay before it hears the refusal, so it cannot try again sooner
    // than the guard allows.
    if (!self.WaitForGuard(self.m_guard.WaitOwed(self.m_strPeerHost))) return 1;
    server.Send("502 Validation failed.  Wrong Password\r\n");
    return 1;
}

int CSchedulerServer::Credits(CSimpleProtocolServer& server, const std::string&) {
    server.Send("250-Core development team\r\n");
    server.Send("250 The Tidewatch team (scheduler and remote control)\r\n");
    return 1;
}

int CSchedulerServer::Help(CSimpleProtocolServer& server, const std::string&) {
    server.Send("500 Sorry, no help available.\r\n");
    return 1;
}

int CSchedulerServer::Noop(CSimpleProtocolServer& server, const std::string&) {
    server.Send("250 Ok\r\n");
    return 1;
}

int CSchedulerServer::List(CSimpleProtocolServer& server, const std::string&) {
    const auto reply = Self(server).m_tasks.Reply();
    if (reply->empty()) {
        server.Send("500 No tasks\r\n");
        return 1;
    }
    // In pieces, so that no one formatted copy of a large list is made.
    for (std::size_t at = 0; at < reply->size(); at += kListChunkBytes) {
        const std::string piece = reply->substr(at, kListChunkBytes);
        if (!server.Send("%s", piece.c_str())) break;
    }
    return 1;
}

int CSchedulerServer::StartSchedule(CSimpleProtocolServer& server, const std::string&) {
    CSchedulerServer& self = Self(server);
    if (self.m_scheduler.IsRunning()) {
        server.Send("501 Scheduler already running\r\n");
        return 0;
    }
    self.Log("START");
    if (self.m_scheduler.Run(0) == 0) {
        server.Send("500 Scheduler start failed\r\n");
        return 0;
    }
    server.Send("250 Scheduler started\r\n");
    return 1;
}

int CSchedulerServer::StopSchedule(CSimpleProtocolServer& server, const std::string&) {
    CSchedulerServer& self = Self(server);
    if (!self.m_scheduler.IsRunning()) {
        server.Send("501 Scheduler is not running\r\n");
        return 0;
    }
    self.Log("STOP");
    if (self.m_scheduler.Stop(0) == 0) {
        server.Send("500 Scheduler stop failed\r\n");
        return 0;
    }
    server.Send("250 Scheduler stopped\r\n");
    return 1;
}

int CSchedulerServer::PauseSchedule(CSimpleProtocolServer& server, const std::string&) {
    CSchedulerServer& self = Self(server);
    if (!self.m_scheduler.IsRunning()) {
        server.Send("501 Scheduler is not running\r\n");
        return 0;
    }
    self.Log("PAUSE");
    // Unlike START and STOP, the reply does not depend on what Pause returns.
    self.m_scheduler.Pause(0);
    server.Send("250 Scheduler paused\r\n");
    return 1;
}

int CSchedulerServer::Delete(CSimpleProtocolServer& server, const std::string& argument) {
    CSchedulerServer& self = Self(server);
    int id = 0;
    // Text that is not a task ID and an ID the scheduler could not delete get the same reply.
    if (!ParseTaskId(argument, id) || self.m_scheduler.DeleteTask(id) == 0) {
        server.Send("500 No task with the ID '%s'\r\n", argument.c_str());
        return 0;
    }
    self.Log("DELETE " + std::to_string(id));
    // Invalidated so that the next LIST is built without the deleted task.
    self.m_tasks.Invalidate();
    // A deleted task must not come back with the next start.
    if (!self.m_scheduler.GetPath().empty() && self.m_scheduler.Save() == 0)
        self.Log("the schedule could not be saved: " + self.m_scheduler.GetLastErrorText());
    server.Send("250 Task deleted\r\n");
    return 1;
}

std::span<const CSchedulerServer::Command> CSchedulerServer::Commands() {
    using S = CSchedulerServer;
    // The third field marks the five commands allowed before log-on: LOGON, QUIT, PASSWORD, HELP
    // and NOOP. The other six need a password.
    static const std::array<Command, 11> commands{{
        {"LOGON", &S::Logon, true},
        {"QUIT", &S::Quit, true},
        {"PASSWORD", &S::Password, true},
        {"CREDITS", &S::Credits, false},
        {"HELP", &S::Help, true},
        {"NOOP", &S::Noop, true},
        {"LIST", &S::List, false},
        {"START", &S::StartSchedule, false},
        {"STOP", &S::StopSchedule, false},
        {"PAUSE", &S::PauseSchedule, false},
        {"DELETE", &S::Delete, false},
    }};
    return commands;
}
