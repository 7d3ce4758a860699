/*
 * Gives tests their shared X display, probe windows to type into and the waits they rely on.
 * UseTestDisplay sets DISPLAY from the fixture's file. ProbeWindow spawns the probe with flags
 * built from Options, and Lines, Text and Keys parse the event file it writes into its temporary
 * directory. WaitUntil's polling loop underlies every wait. FocusedProbe waits for the probe's
 * "ready" line, finds and activates its window, and Settle uses a marker key to show that earlier
 * input has landed. RetitleWindow runs xprop once for each title property.
 */
#include "harness/x11_test_display.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/keyboard.h"

extern char** environ;

namespace testsupport {
namespace {

// Long enough for a loaded machine (a probe under AddressSanitizer has been
// seen to take over 20 s to show its window at a load of 20 on two cores); a
// condition that holds ends the wait.
constexpr std::chrono::seconds kGenerousLimit{60};
constexpr std::chrono::milliseconds kLookInterval{10};

bool IsModifierKey(const std::string& name) {
    static const char* const kModifiers[] = {"Shift_L",  "Shift_R",    "Control_L", "Control_R",
                                             "Alt_L",    "Alt_R",      "Meta_L",    "Caps_Lock",
                                             "Num_Lock", "Scroll_Lock"};
    // Keeps the part after the last '+': "x+Shift_R" gives "Shift_R", and a name without '+' is
    // used whole.
    const std::string base =
        name.substr(name.rfind('+') == std::string::npos ? 0 : name.rfind('+') + 1);
    for (const char* m : kModifiers)
        if (base == m) return true;
    return false;
}

}  // namespace

bool UseTestDisplay() {
    // The file overrides DISPLAY only when a first word can be read from it.
    if (const char* file = std::getenv("VESK_X11_DISPLAY_FILE")) {
        std::ifstream in(file);
        std::string display;
        if (in >> display) setenv("DISPLAY", display.c_str(), 1);
    }
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display.
    return display && *display;
}

ProbeWindow::ProbeWindow(const std::string& title, const Options& options)
    : m_out(m_dir.File("events")) {
    std::vector<std::string> args = {VESK_PROBE_PATH, "--title", title, "--out", m_out};
    if (!options.dialogTitle.empty()) {
        args.push_back("--dialog");
        args.push_back(options.dialogTitle);
    }
    if (options.hidden) args.push_back("--hidden");
    if (options.keepOpen) args.push_back("--keep-open");
    if (options.noFocus) args.push_back("--no-focus");
    if (options.noPing) args.push_back("--no-ping");
    if (options.hiddenOwner) args.push_back("--hidden-owner");
    // The step height is passed only together with a positive step width.
    if (options.stepWidth > 0) {
        args.insert(args.end(), {"--resize-step", std::to_string(options.stepWidth),
                                 std::to_string(options.stepHeight)});
    }
    if (!options.nameType.empty()) args.insert(args.end(), {"--name-type", options.nameType});
    if (!options.colour.empty()) args.insert(args.end(), {"--colour", options.colour});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // libxkbcommon-x11 strndup()s counted strings out of server replies,
    // which AddressSanitizer's strict string checks take for overreads.
    std::vector<std::string> env;
    bool asanSeen = false;
    // Copies the environment and appends to an existing ASAN_OPTIONS rather than replacing it;
    // otherwise a new one is added.
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
        if (env.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            env.back() += ":strict_string_checks=0";
            asanSeen = true;
        }
    }
    if (!asanSeen) env.emplace_back("ASAN_OPTIONS=strict_string_checks=0");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // After a failed spawn, m_pid stays -1, so HasEnded is false, the destructor does nothing and
    // waits for lines run to the limit.
    if (posix_spawn(&m_pid, VESK_PROBE_PATH, nullptr, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
}

ProbeWindow::~ProbeWindow() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Reaping after the kill leaves no zombie.
    waitpid(m_pid, &status, 0);
}

// The condition is tried before the deadline, so one that already holds returns at once.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerousLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kLookInterval);
    }
    return true;
}

namespace {

// F12: a key no test types, reported by the probe as this line.
constexpr std::uint8_t kSettleMarkerKey = 123;
constexpr const char* kSettleMarkerLine = "key F12";

}  // namespace

bool ProbeWindow::WaitForLine(const std::string& line) const {
    const auto written = [&] {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The wait also ends when the probe exits; written() is checked again because the exit may be
    // what ended it.
    if (WaitUntil([&] { return written() || HasEnded(); }) && written()) return true;
    if (HasEnded()) ADD_FAILURE() << "the probe window ended before it wrote \"" << line << '"';
    return false;
}

bool ProbeWindow::HasEnded() const {
    // WNOWAIT: looks without reaping, so the destructor's kill cannot reach
    // a process that took the number over.
    siginfo_t info{};
    // With WNOHANG and no state change, waitid returns 0 with si_pid left zero, so the pid
    // comparison tells whether the child ended.
    return m_pid > 0 &&
           waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == m_pid;
}

std::vector<std::string> ProbeWindow::Lines() const {
    std::vector<std::string> lines;
    // A missing events file reads as no lines.
    std::istringstream in(FileExists(m_out) ? ReadFile(m_out) : std::string());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ProbeWindow::Text() const {
    std::string text;
    for (const std::string& line : Lines())
        if (line.rfind("text ", 0) == 0) text += line.substr(5);
    return text;
}

std::vector<std::string> ProbeWindow::Keys() const {
    std::vector<std::string> keys;
    for (const std::string& line : Lines())
        if (line.rfind("key ", 0) == 0 && !IsModifierKey(line.substr(4)))
            keys.push_back(line.substr(4));
    return keys;
}

platform::TopLevelWindow WaitForWindow(const std::string& title, bool visible) {
    platform::TopLevelWindow found;
    // Takes the first matching window in a listing; on timeout a default window is returned.
    const bool listed = WaitUntil([&] {
        for (const platform::TopLevelWindow& w : platform::ListTopLevelWindows()) {
            if (w.title != title || w.visible != visible) continue;
            found = w;
            return true;
        }
        return false;
    });
    if (!listed) ADD_FAILURE() << "window never appeared: " << title;
    return found;
}

// Each step records a failed expectation rather than aborting, so construction always completes.
FocusedProbe::FocusedProbe(const std::string& title) : m_probe(title) {
    EXPECT_TRUE(m_probe.WaitForLine("ready"));
    m_window = WaitForWindow(title).id;
    EXPECT_TRUE(platform::ActivateWindow(m_window));
}

bool FocusedProbe::Settle() const {
    // The marker of an earlier settle is still in the probe's output: wait
    // for one more of it, not for the first.
    const auto markers = [this] {
        const std::vector<std::string> lines = m_probe.Lines();
        return std::count(lines.begin(), lines.end(), kSettleMarkerLine);
    };
    // Counted before sending, so a marker from an earlier settle cannot satisfy this one.
    const auto before = markers();
    platform::Keyboard& keyboard = platform::SystemKeyboard();
    keyboard.SendVirtualKey(kSettleMarkerKey, true);
    keyboard.SendVirtualKey(kSettleMarkerKey, false);
    return WaitUntil([&] { return markers() > before; });
}

bool RetitleWindow(HWND window, const std::string& title) {
    const std::string id = std::to_string(window);
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        // _NET_WM_NAME is set in UTF-8 (8u), WM_NAME as a plain string (8s).
        const char* format = property[0] == '_' ? "8u" : "8s";
        const char* argv[] = {"xprop", "-id",  id.c_str(), "-f",          property,
                              format,  "-set", property,   title.c_str(), nullptr};
        pid_t child = -1;
        if (posix_spawnp(&child, "xprop", nullptr, nullptr, const_cast<char* const*>(argv),
                         environ) != 0)
            return false;
        int status = 0;
        // Each xprop must exit with 0; the first failure stops the loop, so WM_NAME is left
        // unchanged when the first call fails.
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    return true;
}

}  // namespace testsupport
