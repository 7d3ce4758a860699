// Tasks whose actions run on a desktop of their own: a private X server
// (with openbox) that lives for one run, while the test X server, the
// user's display here, sees none of it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile.h"
#include "harness/x11_test_display.h"
#include "scheduler/actions/delay.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/actions/send_keys_action.h"
#include "scheduler/actions/window_operation.h"
#include "scheduler/tasks/task.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ReadFile;

// Seconds allowed for the probe window to appear and, separately, for the typed keys to reach the
// probe.
constexpr int kWindowWaitSeconds = 120;

// The first line of a file.
std::string FirstLine(const std::string& path) {
    std::istringstream lines(ReadFile(path));
    std::string line;
    std::getline(lines, line);
    return line;
}

// The names of this process's children, ended ones not yet reaped included.
std::vector<std::string> ChildNames() {
    std::vector<std::string> names;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return names;
    const std::string parent = " " + std::to_string(::getpid()) + " ";
    while (const dirent* entry = ::readdir(proc)) {
        const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
        // The name is in parentheses and may itself contain spaces or ')', so the last ')' ends
        // it; a stat text with no ')' is skipped.
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        // After the name: " <state> <ppid> ".
        const std::size_t ppidAt = stat.find(' ', nameEnd + 2);
        // The spaces around the pid keep, for example, a parent pid of 123 from matching this
        // process's pid 12.
        if (ppidAt == std::string::npos || stat.compare(ppidAt, parent.size(), parent) != 0)
            continue;
        names.push_back(stat.substr(stat.find('(') + 1, nameEnd - stat.find('(') - 1));
    }
    ::closedir(proc);
    return names;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat counts a socket or a dangling link as present.
    return ::lstat(path.c_str(), &st) == 0;
}

// The files a server of display ":N" keeps while it runs.
bool ServerFilesExist(const std::string& display) {
    const std::string number = display.substr(1);
    // ":3" gives /tmp/.X11-unix/X3 and /tmp/.X3-lock.
    return Exists("/tmp/.X11-unix/X" + number) || Exists("/tmp/.X" + number + "-lock");
}

CDosCommand Shell(const std::string& command, bool wait = true) {
    CDosCommand action;
    action.SetCommandLine(command);
    // With wait false the task goes on while the command keeps running, as the probe needs.
    action.SetSuspend(wait ? 1 : 0);
    return action;
}

class PrivateDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test X server becomes DISPLAY first, so m_userDisplay names that server.
        ASSERT_TRUE(testsupport::UseTestDisplay());
        m_userDisplay = std::getenv("DISPLAY");
        WriteProfileString("System", "ErrorLog", m_log.c_str());
        // Logging is switched on so tests can look for, or rule out, desktop error lines.
        WriteProfileInt("System", "ErrorLogEnabled", 1);
    }

    // Runs the task and waits for its worker to end.
    static void RunToEnd(CTask& task) {
        task.Run();
        // Waits until the task's worker has ended.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return task.IsRunning() == 0; }));
    }

    static CTask DesktopTask(const std::vector<const CBaseAction*>& actions) {
        CTask task;
        task.SetDescription("On a desktop of its own");
        // The task starts an X server of its own for the run and its actions get that display.
        task.SetCreateDesktop(1);
        for (const CBaseAction* action : actions) task.AddAction(*action);
        return task;
    }

    testsupport::IsolatedSettings m_settings;
    std::string m_log = m_settings.Dir().File("error.log");
    std::string m_userDisplay;
};

TEST_F(PrivateDesktop, ProgramsOfTheRunSeeAServerThatEndsWithTheRun) {
    const std::string seen = m_settings.Dir().File("seen");
    const CDosCommand report =
        Shell("echo \"$DISPLAY\" > '" + seen + "' && xdotool getdisplaygeometry >> '" + seen + "'");
    CTask task = DesktopTask({&report});
    RunToEnd(task);

    const std::string display = FirstLine(seen);
    ASSERT_EQ(display.rfind(':', 0), 0u) << ReadFile(seen) << ReadFile(m_log);
    EXPECT_NE(display, m_userDisplay);
    // 1280 by 1024 is the private server's screen size.
    EXPECT_NE(ReadFile(seen).find("1280 1024"), std::string::npos) << ReadFile(seen);
    EXPECT_EQ(task.GetLastActionResult(), 0u);
    // After the run neither the socket nor the lock file of its display is left, and no child
    // process, running or ended, is left unreaped.
    EXPECT_FALSE(ServerFilesExist(display));
    EXPECT_EQ(ChildNames(), std::vector<std::string>{});
    // "Desktop:" or "window manager" lines would mean making the desktop or starting openbox went
    // wrong.
    EXPECT_EQ(ReadFile(m_log).find("Desktop:"), std::string::npos) << ReadFile(m_log);
    EXPECT_EQ(ReadFile(m_log).find("window manager"), std::string::npos) << ReadFile(m_log);
    // This process's own display is the user's still.
    EXPECT_EQ(std::getenv("DISPLAY"), m_userDisplay);
}

TEST_F(PrivateDesktop, WindowActionsAndKeysReachOnlyTheRunsDisplay) {
    // A focused probe on the user's display, to show that nothing typed during the run lands
    // there.
    const testsupport::FocusedProbe home("Probe Desk Home");
    const std::string events = m_settings.Dir().File("away-events");
    const std::string startedOn = m_settings.Dir().File("started-on");
    // The probe on the private server reads its keymap as the test's does.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const testsupport::ScopedEnv asanOptions(
        "ASAN_OPTIONS", std::string(asan ? asan : "") + ":strict_string_checks=0");
    // exec replaces the shell with the probe; it is not waited for, so the following actions run
    // while its window is open.
    const CDosCommand open =
        Shell("echo \"$DISPLAY\" > '" + startedOn + "'; exec '" + VESK_PROBE_PATH +
                  "' --title 'Probe Desk Away' --out '" + events + "'",
              false);
    // Waits up to kWindowWaitSeconds for the window to appear on the private display before it is
    // activated and typed into.
    CDelay wait(CDelay::kWindow);
    wait.SetWindowTitle("Probe Desk Away");
    wait.SetAppear(1);
    wait.SetTimeOut(kWindowWaitSeconds);
    CWindowOperation activate;
    activate.SetActionType(CWindowOperation::kActivate);
    activate.SetWindowTitle("Probe Desk Away");
    CSendKeys keys;
    keys.SetKeysToSend("away");
    // The run ends (and its server with it) once the probe has the keys.
    const CDosCommand received =
        Shell("timeout " + std::to_string(kWindowWaitSeconds) +
              " sh -c 'until grep -q \"^text y\" \"" + events + "\"; do sleep 0.1; done'");
    // The probe writes one "text" line per character, so "text y" appears once the last key of
    // "away" has arrived; the last action ends then, and the run with it.
    CTask task = DesktopTask({&open, &wait, &activate, &keys, &received});
    RunToEnd(task);

    EXPECT_NE(FirstLine(startedOn), m_userDisplay);
    std::string typed;
    std::istringstream lines(ReadFile(events));
    // Joining the characters of all text lines gives what the probe received, in order.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("text ", 0) == 0) typed += line.substr(5);
    EXPECT_EQ(typed, "away") << ReadFile(events) << ReadFile(m_log);
    EXPECT_EQ(task.GetLastActionResult(), 0u) << ReadFile(m_log);
    // Settle lets pending events reach the home probe; empty text means no key left the private
    // display.
    ASSERT_TRUE(home.Settle());
    EXPECT_EQ(home.Probe().Text(), "");
}

// Without a server the run goes on on the user's display, and says why.
TEST_F(PrivateDesktop, WithoutAWorkingServerTheRunGoesOnOnTheUserDisplay) {
    struct Case {
        const char* what;
        const char* serverScript;  // the "Xvfb" in PATH; none when null
        const char* logged;
    };
    const Case cases[] = {
        {"no server program", nullptr, "no X server program (Xvfb) is in PATH"},
        {"a server that ends at once", "exit 1", "the X server ended before it was ready"},
        {"a server that names no display", "echo none >&\"$2\"; exec /bin/sleep 600",
         "the X server gave no display number (\"none\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir bin;
        if (c.serverScript != nullptr) {
            testsupport::WriteFile(bin.File("Xvfb"),
                                   std::string("#!/bin/sh\n") + c.serverScript + "\n");
            ASSERT_EQ(::chmod(bin.File("Xvfb").c_str(), 0755), 0);
        }
        // Only the temporary directory is in PATH, so the server found is the script or nothing,
        // never a real Xvfb.
        const testsupport::ScopedEnv onlyThere("PATH", bin.Path());
        const std::string seen = bin.File("seen");
        const CDosCommand report = Shell("echo \"$DISPLAY\" > '" + seen + "'");
        CTask task = DesktopTask({&report});
        RunToEnd(task);

        EXPECT_EQ(FirstLine(seen), m_userDisplay);
        const std::string log = ReadFile(m_log);
        // Each reason is logged under the CreateNewDesktop prefix; no RestoreDesktop line follows,
        // as no desktop was made.
        EXPECT_NE(log.find(std::string("CreateNewDesktop:3 : ") + c.logged), std::string::npos)
            << log;
        EXPECT_EQ(log.find("RestoreDesktop"), std::string::npos) << log;
        EXPECT_EQ(ChildNames(), std::vector<std::string>{});
    }
}

TEST_F(PrivateDesktop, AServerThatDiesDuringTheRunIsReportedAndLeavesNoFiles) {
    const std::string seen = m_settings.Dir().File("seen");
    // The run's server is a child of this process.
    const CDosCommand kill =
        Shell("echo \"$DISPLAY\" > '" + seen + "'; kill -KILL $(ps -o pid=,comm= --ppid " +
              std::to_string(::getpid()) + " | awk '$2 == \"Xvfb\" {print $1}')");
    const std::string after = m_settings.Dir().File("after");
    // This action needs no display and shows the task goes on after its server died.
    const CDosCommand goOn = Shell("echo went on > '" + after + "'");
    CTask task = DesktopTask({&kill, &goOn});
    RunToEnd(task);

    const std::string display = FirstLine(seen);
    ASSERT_EQ(display.rfind(':', 0), 0u) << ReadFile(seen) << ReadFile(m_log);
    EXPECT_EQ(FirstLine(after), "went on");
    // The death is reported when the desktop is restored, naming the display.
    EXPECT_NE(ReadFile(m_log).find("RestoreDesktop:1 : the X server of display " + display +
                                   " ended during the run"),
              std::string::npos)
        << ReadFile(m_log);
    // A server killed with SIGKILL cannot remove its own socket and lock, so their absence shows
    // the run removed them.
    EXPECT_FALSE(ServerFilesExist(display));
    EXPECT_EQ(ChildNames(), std::vector<std::string>{});
}

}  // namespace
