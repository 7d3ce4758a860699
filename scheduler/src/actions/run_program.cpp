#include "scheduler/actions/run_program.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/argument_vector.h"
#include "common/drive_map.h"
#include "common/text_case.h"
#include "platform/paths.h"
#include "scheduler/actions/companion_program.h"

VESK_IMPLEMENT_SERIAL(CRunProgram, CBaseAction, 3);
VESK_IMPLEMENT_SERIAL(CDosCommand, CRunProgram, 1);
VESK_IMPLEMENT_SERIAL(COrvandelMacro, CRunProgram, 1);

std::string CRunProgram::GetLastResultAsString() const {
    switch (m_dwResult) {
        case 0:
            return "Success";
        case kStartFailure:
            return m_strResult;
        case kNotRun:
            return "None";
        default:
            return "Error : Exit code: " + std::to_string(m_dwResult);
    }
}

namespace {

constexpr int kSuspendCheckMs = 100;
constexpr int kStopGraceMs = 6000;

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Links and addresses open with the desktop's opener, as the shell opens them.
bool OpensWithDesktop(const std::string& line) {
    return StartsWithNoCase(line, "http:") || StartsWithNoCase(line, "ftp:") ||
           (line.size() > 4 && EqualsNoCase(line.substr(line.size() - 4), ".lnk"));
}

}  // namespace

std::string CRunProgram::GetExecuteLine() const {
    return TranslateString(m_strCommandLine, false);
}

std::vector<std::string> CRunProgram::GetArguments() const {
    const std::string line = GetExecuteLine();
    if (OpensWithDesktop(line)) return {"xdg-open", line};
    return SplitArguments(line);
}

void CRunProgram::Fail(const std::string& executeLine, int error) {
    m_dwResult = kStartFailure;
    m_strResult = "Error running: " + executeLine + " Error: " + std::strerror(error);
    LogError(m_strResult);
}

void CRunProgram::Run() {
    m_process.m_bRunning = true;
    m_process.Release();  // an earlier run's program is no longer followed
    const std::string executeLine = GetExecuteLine();
    std::string directory = platform::WithForwardSlashes(TranslateString(m_strWorkingDir, false));
    if (!directory.empty() && !IsDirectory(directory)) {
        LogError("Error setting working directory to " + directory);
        directory.clear();
    }
    std::vector<std::string> argv = GetArguments();
    // A bare name is looked for in the working directory first, then as a
    // command name; a relative path is taken from the working directory.
    const std::string program =
        argv.empty() ? std::string() : platform::SearchProgramFrom(argv[0], directory);
    if (program.empty()) {
        Fail(executeLine, ENOENT);
    } else if (const int error = m_process.Start({program, std::move(argv), directory});
               error != 0) {
        Fail(executeLine, error);
    } else {
        m_dwResult = 0;
        m_strResult = "Success";
        ApplyPriority();
        if (!IsSuspend()) m_process.Release();
    }
    m_process.m_bRunning = false;
}

void CRunProgram::ApplyPriority() {
    int niceness = 0;
    switch (m_nPriorityClass) {
        case realtimePriority:
            niceness = -15;
            break;
        case highPriority:
            niceness = -5;
            break;
        case idlePriority:
            niceness = 19;
            break;
        default:
            return;
    }
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(m_process.Pid()), niceness) != 0)
        LogError("Error setting the priority of " + GetExecuteLine() + ": " + std::strerror(errno));
}

int CRunProgram::IsSuspended() {
    return IsSuspendedFor(kSuspendCheckMs);
}

int CRunProgram::IsSuspendedFor(int milliseconds) {
    bool unreadable = false;
    if (m_process.Follow(milliseconds, m_dwResult, unreadable) != 0) return 1;
    if (unreadable)
        LogError("Error reading the exit code of " + GetExecuteLine() + ": " +
                 std::strerror(ECHILD));
    return 0;
}

void CRunProgram::Stop() {
    if (!m_process.Held()) return;
    const int code = m_process.End(kStopGraceMs);
    if (code >= 0) m_dwResult = static_cast<std::uint32_t>(code);
}

void CRunProgram::Kill() {
    if (!m_process.Held()) return;
    const int code = m_process.End(0);
    if (code >= 0) m_dwResult = static_cast<std::uint32_t>(code);
}

std::string CDosCommand::GetExecuteLine() const {
    const std::string command = TranslateString(GetCommandLine(), false);
    return command.empty() ? std::string() : "/bin/sh -c " + command;
}

std::vector<std::string> CDosCommand::GetArguments() const {
    const std::string command = TranslateString(GetCommandLine(), false);
    if (command.empty()) return {};
    return {"/bin/sh", "-c", command};
}

void CRunProgram::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    SerializeProgram(ar);
}

void CRunProgram::SerializeProgram(CArchive& ar) {
    ar.Version(3);
    ar.String(m_strCommandLine);
    ar.String(m_strWorkingDir);
    ar.Int(m_bSeparateMemorySpace);
    ar.Int(m_nRunStyle);
    ar.Int(m_nPriorityClass);
    const std::uint16_t schema = ar.GetObjectSchema(classCRunProgram);
    if (schema > 1) ar.UInt(m_dwResult);
    if (schema > 2) ar.String(m_strResult);
}

void CDosCommand::Serialize(CArchive& ar) {
    ar.SerializeClass(CRunProgram::classCRunProgram);
    CRunProgram::Serialize(ar);
    ar.Version(1);
}

void COrvandelMacro::Serialize(CArchive& ar) {
    ar.SerializeClass(CRunProgram::classCRunProgram);
    CRunProgram::Serialize(ar);
    ar.Version(1);
}

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string MacroRunner() {
    const std::string found = FindCompanionProgram(COrvandelMacro::kMacroRunner);
    return found.empty() ? std::string(COrvandelMacro::kMacroRunner) : found;
}

}  // namespace

std::string COrvandelMacro::QuotedMacroPath(std::string path) {
    path = Trimmed(path);
    if (path.find(' ') == std::string::npos) return path;
    if (path.front() != '"') path.insert(path.begin(), '"');
    if (path.size() < 2 || path.back() != '"') path.push_back('"');
    return path;
}

std::string COrvandelMacro::MacroFile(std::string path) {
    const auto mapped = [](const std::string& name) {
        return NativePath(name).value_or(platform::WithForwardSlashes(name));
    };
    path = Trimmed(path);
    if (platform::IsRegularFile(mapped(path))) return mapped(path);
    if (!path.empty() && path.front() == '"') path.erase(path.begin());
    if (!path.empty() && path.back() == '"') path.pop_back();
    return mapped(path);
}

std::string COrvandelMacro::GetExecuteLine() const {
    const std::string path = TranslateString(GetCommandLine(), false);
    return MacroRunner() + " /r " + QuotedMacroPath(path);
}

std::vector<std::string> COrvandelMacro::GetArguments() const {
    const std::string file = MacroFile(TranslateString(GetCommandLine(), false));
    if (file.empty()) return {};
    return {MacroRunner(), file, "/r"};
}
