#pragma once
// The real `ov` program for end-to-end tests: settings of its own (no step
// delay, the logs in the test directory), its standard error kept in a
// file, and a bounded wait for its end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

namespace testsupport {

class OvProcess {
  public:
    // Far beyond any run these tests make; only a hung program reaches it.
    static constexpr std::chrono::seconds kHangLimit{120};

    OvProcess() {
        m_settings.WriteRunSettings(File("error.log"), File("event.log"), File("trace.log"));
    }

    std::string File(const std::string& name) const { return m_settings.Dir().File(name); }
    std::string Macro(const std::string& text) {
        WriteFile(File("m.ov"), text);
        return File("m.ov");
    }
    std::string ErrorLog() const { return ReadIfThere(File("error.log")); }
    std::string StandardError() const { return ReadIfThere(File("stderr.txt")); }

    // Starts `ov <macro> /r` in the test directory.
    pid_t Start(const std::string& macro) {
        const std::string dir = m_settings.Dir().Path();
        const std::string errors = File("stderr.txt");
        return ForkChild([macro, dir, errors] {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0) return 126;
            ::execl(OV_PROGRAM, OV_PROGRAM, macro.c_str(), "/r", static_cast<char*>(nullptr));
            return 127;
        });
    }

    // The exit code, or -1 when the program had not ended within the limit
    // (it is killed then).
    static int WaitWithin(pid_t pid, std::chrono::seconds limit = kHangLimit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                return WaitChild(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(pid, SIGKILL);
        WaitChild(pid);
        return -1;
    }

    int Run(const std::string& macroText) { return WaitWithin(Start(Macro(macroText))); }

  private:
    static std::string ReadIfThere(const std::string& path) {
        return FileExists(path) ? ReadFile(path) : std::string();
    }

    IsolatedSettings m_settings;
};

}  // namespace testsupport
