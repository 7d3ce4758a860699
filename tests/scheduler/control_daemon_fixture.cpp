/*
 * Runs the tidewatch daemon for control tests and drives it with bash scripts. StartDaemon starts
 * it with the control protocol and finger service on port 0, waits until its output file shows the
 * finger line, then reads both bound ports from that text. RunScript writes a script into the
 * fixture's directory and returns everything it printed, and SetPassword and Finger are scripts
 * built on it. The destructor stops a started daemon with SIGTERM and waits for it.
 */
#include "control_daemon_fixture.h"

#include <csignal>
#include <cstdio>

#include "support/temp_dir.h"

namespace controltest {
namespace {

constexpr const char* kControlSays = "Control protocol listening on 127.0.0.1:";
constexpr const char* kFingerSays = "Finger service listening on 127.0.0.1:";

// Parses the decimal digits right after the marker, stopping at the first non-digit. It returns 0
// when the marker is missing, which StartDaemon's checks treat as failure.
std::uint16_t PortAfter(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) return 0;
    return static_cast<std::uint16_t>(std::strtoul(text.c_str() + at + marker.size(), nullptr, 10));
}

}  // namespace

ControlledTidewatch::~ControlledTidewatch() {
    // m_daemon stays -1 until StartDaemon runs, so a fixture that never started a daemon sends no
    // signal.
    if (m_daemon <= 0) return;
    ::kill(m_daemon, SIGTERM);
    tidewatchtest::WaitExit(m_daemon);
}

std::string ControlledTidewatch::RunScript(const std::string& script) {
    const std::string path = m_dir.File("script.sh");
    // set -u makes an unset variable an error in every script.
    testsupport::WriteFile(path, "set -u\n" + script);
    // timeout stops a hung script after 60 seconds, and 2>&1 merges error output into what is
    // read.
    const std::string command = "timeout 60 bash '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "<popen failed>";
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

void ControlledTidewatch::SetPassword() {
    const std::string said =
        RunScript(std::string("printf '%s\\n' '") + kPassword + "' | '" + TIDEWATCH_PATH +
                  "' --set-control-password; echo \"exit $?\"");
    ASSERT_NE(said.find("exit 0"), std::string::npos) << said;
}

void ControlledTidewatch::StartDaemon(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--control=:0", "--finger=:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(m_schedulePath);
    m_daemon = tidewatchtest::StartTidewatch(args, m_output);
    ASSERT_TRUE(Says(m_output, kFingerSays)) << testsupport::ReadFile(m_output);
    const std::string said = testsupport::ReadFile(m_output);
    m_controlPort = PortAfter(said, kControlSays);
    m_fingerPort = PortAfter(said, kFingerSays);
    ASSERT_NE(m_controlPort, 0) << said;
    ASSERT_NE(m_fingerPort, 0) << said;
}

std::string ControlledTidewatch::Finger(const std::string& request) {
    return RunScript("printf '" + request + "\\r\\n' | nc 127.0.0.1 " +
                     std::to_string(m_fingerPort));
}

}  // namespace controltest
