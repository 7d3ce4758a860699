#include "harness/x11_test_display.h"

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

bool IsModifierKey(const std::string& name) {
    static const char* const kModifiers[] = {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L",
                                             "Alt_R",   "Meta_L",  "Caps_Lock", "Num_Lock",  "Scroll_Lock"};
    const std::string base = name.substr(name.rfind('+') == std::string::npos ? 0 : name.rfind('+') + 1);
    for (const char* m : kModifiers)
        if (base == m) return true;
    return false;
}

}  // namespace

bool UseTestDisplay() {
    if (const char* file = std::getenv("VESK_X11_DISPLAY_FILE")) {
        std::ifstream in(file);
        std::string display;
        if (in >> display) setenv("DISPLAY", display.c_str(), 1);
    }
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

ProbeWindow::ProbeWindow(const std::string& title, const Options& options) : m_out(m_dir.File("events")) {
    std::vector<std::string> args = {VESK_PROBE_PATH, "--title", title, "--out", m_out};
    if (!options.dialogTitle.empty()) {
        args.push_back("--dialog");
        args.push_back(options.dialogTitle);
    }
    if (options.hidden) args.push_back("--hidden");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, VESK_PROBE_PATH, nullptr, nullptr, argv.data(), environ) != 0) m_pid = -1;
}

ProbeWindow::~ProbeWindow() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

bool ProbeWindow::WaitForLine(const std::string& line) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& l : Lines())
            if (l == line) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::vector<std::string> ProbeWindow::Lines() const {
    std::vector<std::string> lines;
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
        if (line.rfind("key ", 0) == 0 && !IsModifierKey(line.substr(4))) keys.push_back(line.substr(4));
    return keys;
}

}  // namespace testsupport
