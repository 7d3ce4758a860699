// Remote control is off unless asked for, listens on loopback unless told
// otherwise, and logs on with the control secret only; the old clients'
// published password works only when a setting allows it, with a warning.
#include "remote_control.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "commands.h"
#include "report.h"
#include "scheduler/remote/control_secret.h"
#include "scheduler/remote/control_settings.h"
#include "scheduler/remote/scheduler_finger_server.h"
#include "scheduler/remote/scheduler_interface.h"

namespace tidewatch {
namespace {

// 250 steps of 20 ms: StartFinger waits up to five seconds for the finger server to bind.
constexpr int kBindWaitSteps = 250;
constexpr int kBindWaitStepMs = 20;
// The longest password accepted; the line buffer holds two bytes more, for the newline and the
// terminating null.
constexpr std::size_t kMaxPasswordLine = 256;

// The port is passed separately from the endpoint; every caller here passes the endpoint's own
// port.
std::string Where(const Endpoint& endpoint, std::uint16_t port) {
    return endpoint.address + ":" + std::to_string(port);
}

void WarnAboutPasswords(const ControlSettings& settings) {
    std::string secret;
    std::string error;
    // Without a stored secret, only the commands that need no logon work.
    if (!LoadControlSecret(secret, error))
        Complain("Control protocol: " + error + "; only NOOP, HELP, LOGON, PASSWORD and QUIT work");
    if (settings.allowLegacyPassword)
        Complain(
            "Control protocol: warning: AllowLegacyPassword is set, so the published password "
            "of old clients logs on too; anyone who can connect can control this schedule");
}

// Turns echo off while the password is typed on a terminal.
class EchoOff {
  public:
    // tcgetattr fails when stdin is no terminal, such as a redirected file; then nothing is
    // changed and no prompt is printed.
    EchoOff() : m_terminal(::tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (!m_terminal) return;
        termios quiet = m_saved;
        // Only echo is turned off; TCSAFLUSH also discards input typed before the change.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("Control password: ", stderr);
    }
    // Restores the saved settings and ends the prompt line, since the Enter key was not echoed.
    ~EchoOff() {
        if (!m_terminal) return;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        std::fputs("\n", stderr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

  private:
    termios m_saved{};
    bool m_terminal;
};

}  // namespace

RemoteControl::RemoteControl(const Options& options)
    : m_control(options.control), m_finger(options.finger) {}

RemoteControl::~RemoteControl() {
    Stop();
}

bool RemoteControl::Start(CScheduler& scheduler) {
    if (m_control.enabled) {
        const ControlSettings settings = LoadControlSettings();
        WarnAboutPasswords(settings);
        std::string error;
        if (!StartSchedulerInterface(
                scheduler, m_control.address, m_control.port, settings,
                [](const std::string& text) { Say(text); }, error)) {
            Complain("Control protocol: " + error);
            return false;
        }
        // Reading the bound port back turns port 0 into the port actually chosen.
        m_control.port = SchedulerInterfacePort();  // a reload keeps the port
        Say("Control protocol listening on " + Where(m_control, m_control.port));
    }
    // The finger service never makes Start fail, whatever happens when it binds.
    if (m_finger.enabled) StartFinger(scheduler);
    return true;
}

// The finger port (79) needs root or the right to bind low ports: without
// it the server keeps trying in the background, and this says why.
void RemoteControl::StartFinger(CScheduler& scheduler) {
    m_fingerServer =
        std::make_unique<CSchedulerFingerServer>(scheduler, m_finger.port, m_finger.address);
    // Polls until the server reports a bound port or a bind error; after five seconds with
    // neither, it returns without a message.
    for (int step = 0; step < kBindWaitSteps; ++step) {
        if (m_fingerServer->BoundPort() != 0) {
            m_finger.port = m_fingerServer->BoundPort();
            Say("Finger service listening on " + Where(m_finger, m_finger.port));
            return;
        }
        if (const int error = m_fingerServer->LastBindError(); error != 0) {
            Complain("Finger service cannot listen on " + Where(m_finger, m_finger.port) + ": " +
                     std::strerror(error) +
                     (m_finger.port < 1024 ? " (ports below 1024 need root)" : "") +
                     "; trying again every second");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBindWaitStepMs));
    }
}

// Also run by the destructor; the interface is shut down only when the control protocol was
// enabled.
void RemoteControl::Stop() {
    if (m_control.enabled) ShutdownSchedulerInterface();
    m_fingerServer.reset();
}

int SetControlPassword() {
    char line[kMaxPasswordLine + 2] = {};
    {
        // The inner scope ends EchoOff, restoring the terminal, before any message is printed.
        EchoOff quiet;
        if (std::fgets(line, sizeof line, stdin) == nullptr) {
            Complain("Control password not stored: nothing read from stdin");
            return kExitUsage;
        }
    }
    std::string password = line;
    // A line longer than the limit comes back from fgets as 257 characters without its newline,
    // and is refused here.
    if (password.size() > kMaxPasswordLine) {
        Complain("Control password not stored: the line is too long");
        return kExitUsage;
    }
    // Trailing CR and LF are removed, so a line ending in "\r\n" stores the same password as one
    // ending in "\n".
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    std::string error;
    if (!StoreControlSecret(password, error)) {
        Complain("Control password not stored: " + error);
        return kExitUsage;
    }
    Say("Control password stored");
    return 0;
}

}  // namespace tidewatch
