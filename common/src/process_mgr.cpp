/*
 * Finds, starts, waits for and raises programs. A wanted program is matched by its full path or
 * its file name, with or without ".exe" and ignoring ASCII case, after a link has been followed to
 * its target. A command string of the form "cd DIR ; PROGRAM ARGS" is split by a small lexer into
 * directory, program and argument text. Execute then searches for the program from that directory,
 * spawns it with the arguments split again, and can wait for its exit code. Start failures are
 * logged with the system's message text.
 */
#include "common/process_mgr.h"

#include <cerrno>
#include <cstring>

#include "common/argument_vector.h"
#include "common/logging.h"
#include "common/process_list.h"
#include "common/text_case.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "platform/window_control.h"

namespace {

// Returns what follows the last slash or backslash, or the whole path when it has neither;
// "a/b\\c.exe" gives "c.exe".
std::string FileNameOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Expects text that is already upper-cased. ".EXE" is stripped only when something comes before
// it, so ".EXE" on its own is returned unchanged.
std::string WithoutExe(const std::string& upperName) {
    constexpr std::string_view kExe = ".EXE";
    if (upperName.size() > kExe.size() &&
        upperName.compare(upperName.size() - kExe.size(), kExe.size(), kExe) == 0)
        return upperName.substr(0, upperName.size() - kExe.size());
    return upperName;
}

// The forms a wanted program is known by: full path and file name, each
// also without ".exe".
struct WantedProgram {
    std::string path;
    std::string name;
    std::string pathNoExe;
    std::string nameNoExe;

    // The members are initialised in declaration order, and every later form is derived from the
    // normalised path. Moving path below the others would make them read it before it is set.
    explicit WantedProgram(const std::string& program)
        : path(UpperAscii(platform::WithForwardSlashes(program))),
          name(FileNameOf(path)),
          pathNoExe(WithoutExe(path)),
          nameNoExe(WithoutExe(name)) {}

    // Compared in place: a search calls this for every process there is.
    bool Matches(std::string_view candidate) const {
        // An empty process name never matches anything.
        if (candidate.empty()) return false;
        const std::size_t separator = candidate.find_last_of("/\\");
        const std::string_view file =
            separator == std::string_view::npos ? candidate : candidate.substr(separator + 1);
        // The whole candidate is compared with the path forms, and its file part only with the
        // name forms. For example, wanted "C:/Tools/App.exe" matches the candidate "/opt/x/app"
        // through nameNoExe "APP".
        return SameUpper(candidate, path) || SameUpper(candidate, pathNoExe) ||
               SameUpper(file, name) || SameUpper(file, nameNoExe);
    }

    // Only the first argument is upper-cased, one character at a time, so the second must already
    // be upper case.
    static bool SameUpper(std::string_view text, const std::string& upper) {
        if (text.size() != upper.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (ToUpperAscii(text[i]) != upper[i]) return false;
        return true;
    }
};

// ---- the command language ---------------------------------------------------

enum class TokenKind { Cd, Semicolon, Word, End };

// A default Token is End. The quoted flag marks a word taken from between double quotes.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    bool quoted = false;
};

class CommandLexer {
  public:
    explicit CommandLexer(const std::string& text) : m_text(text) {}

    // A semicolon is a token of its own even when it touches a word. A quoted word runs to the
    // next quote, or to the end if the quote is never closed, and keeps any blanks and semicolons
    // inside it. A bare word equal to "cd" in any case becomes Cd, but a quoted "cd" stays a Word.
    Token Next() {
        while (m_pos < m_text.size() && IsSeparator(m_text[m_pos])) ++m_pos;
        // Running out of text gives the default token, whose kind is End.
        if (m_pos >= m_text.size()) return {};
        if (m_text[m_pos] == ';') {
            ++m_pos;
            return {TokenKind::Semicolon, ";"};
        }
        if (m_text[m_pos] == '"') {
            const size_t closing = m_text.find('"', m_pos + 1);
            const size_t end = closing == std::string::npos ? m_text.size() : closing;
            Token token{TokenKind::Word, m_text.substr(m_pos + 1, end - m_pos - 1), true};
            m_pos = closing == std::string::npos ? m_text.size() : closing + 1;
            return token;
        }
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSeparator(m_text[m_pos]) && m_text[m_pos] != ';')
            ++m_pos;
        Token token{TokenKind::Word, m_text.substr(start, m_pos - start)};
        if (EqualsNoCase(token.text, "cd")) token.kind = TokenKind::Cd;
        return token;
    }

  private:
    static bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

    // Only a reference is held, so the text must outlive the lexer; ParseCommand passes its own
    // argument, which lasts for the whole call.
    const std::string& m_text;
    size_t m_pos = 0;
};

// An argument that held blanks keeps its quotes, so that it stays one
// argument when the program's command line is split again.
std::string AsArgument(const Token& token) {
    // An empty quoted word is quoted again so that it survives as an empty argument; a word such
    // as a b becomes "a b".
    if (token.text.find_first_of(" \t") != std::string::npos ||
        (token.quoted && token.text.empty()))
        return "\"" + token.text + "\"";
    return token.text;
}

}  // namespace

unsigned long CProcessMgr::IsProgramRunning(const std::string& program) const {
    // An empty program name means no process, reported as 0.
    if (program.empty()) return 0;
    std::string target;
    // When the program is a link, its target is what gets matched.
    const WantedProgram wanted(GetLinkInfo(program, target) ? target : program);
    return platform::FindProcess([&](const std::string& name) { return wanted.Matches(name); });
}

std::vector<unsigned long> CProcessMgr::FindRunningPrograms(const std::string& program) const {
    std::vector<unsigned long> found;
    if (program.empty()) return found;
    std::string target;
    const WantedProgram wanted(GetLinkInfo(program, target) ? target : program);
    // Unlike IsProgramRunning, this walks a whole snapshot and collects every match, testing both
    // the executable path and the command name.
    auto list = CProcessList::Create();
    list->SnapShot();
    while (const CProcess* process = list->GetNextProcess()) {
        if (wanted.Matches(process->m_strExeFile) || wanted.Matches(process->m_strCommandName))
            found.push_back(process->m_dwProcessId);
    }
    return found;
}

unsigned long CProcessMgr::IsProgramRunning(unsigned long processId) const {
    // An id that does not fit in 32 bits gives 0 before the narrowing cast can truncate it.
    return processId <= 0xFFFFFFFFul &&
                   platform::ProcessExists(static_cast<std::uint32_t>(processId))
               ? processId
               : 0;
}

// Returns 1 and sets target only when the path resolves; otherwise target is left untouched and 0
// is returned.
int CProcessMgr::GetLinkInfo(const std::string& path, std::string& target) const {
    std::string resolved = platform::ResolveLink(platform::WithForwardSlashes(path));
    if (resolved.empty()) return 0;
    target = std::move(resolved);
    return 1;
}

// Accepts "[cd DIR ;] PROGRAM [ARGS...]". It returns 0 when cd is not followed by a word and a
// semicolon, when the program is missing or empty, or when a later token is a semicolon or cd. For
// example, cd /tmp ; ls "a b" c gives directory "/tmp", program "ls" and arguments "a b" c, with
// the quotes around a b kept.
int CProcessMgr::ParseCommand(const std::string& command, std::string& directory,
                              std::string& program, std::string& arguments) {
    CommandLexer lexer(command);
    Token token = lexer.Next();
    // Only directory is cleared up front. If parsing fails after the program has been read,
    // program and arguments hold partial results.
    directory.clear();
    if (token.kind == TokenKind::Cd) {
        Token dir = lexer.Next();
        if (dir.kind != TokenKind::Word || lexer.Next().kind != TokenKind::Semicolon) return 0;
        directory = dir.text;
        token = lexer.Next();
    }
    if (token.kind != TokenKind::Word || token.text.empty()) return 0;
    program = token.text;
    arguments.clear();
    for (token = lexer.Next(); token.kind != TokenKind::End; token = lexer.Next()) {
        if (token.kind != TokenKind::Word) return 0;
        if (!arguments.empty()) arguments += ' ';
        arguments += AsArgument(token);
    }
    return 1;
}

unsigned long CProcessMgr::Execute(const std::string& command, int wait) {
    std::string directory;
    std::string program;
    std::string arguments;
    // A command that does not parse returns 0 and logs nothing.
    if (!ParseCommand(command, directory, program, arguments)) return 0;
    return Execute(program, arguments, directory, wait);
}

unsigned long CProcessMgr::Execute(const std::string& program, const std::string& arguments,
                                   const std::string& directory, int wait) {
    std::string target;
    // argv[0] is the wanted name, which is the link target when there is one, rather than the
    // searched executable path.
    const std::string wanted = GetLinkInfo(program, target) ? target : program;
    const std::string executable = platform::SearchProgramFrom(wanted, directory);
    if (executable.empty()) {
        OnExecError(ENOENT, program);
        return kFailed;
    }
    platform::SpawnRequest request{executable, {wanted}, platform::WithForwardSlashes(directory)};
    // SplitArguments splits the argument text again, which is why AsArgument keeps quotes around
    // words that contain blanks.
    for (auto& argument : SplitArguments(arguments)) request.argv.push_back(std::move(argument));
    int error = 0;
    const pid_t pid = platform::SpawnProcess(request, error);
    if (pid < 0) {
        OnExecError(error, program);
        return kFailed;
    }
    // With wait set, the result is Wait's exit code instead of the process id.
    return wait ? Wait(static_cast<unsigned long>(pid)) : static_cast<unsigned long>(pid);
}

unsigned long CProcessMgr::Wait(unsigned long processId) const {
    // pid_t is signed, so 0 and any id above the largest positive 32-bit value are rejected before
    // the cast.
    if (processId == 0 || processId > 0x7FFFFFFFul) return kFailed;
    const auto pid = static_cast<pid_t>(processId);
    const int code = platform::WaitForChild(pid);
    // A non-negative result is the child's exit code. For any other failure except a stopped
    // child, WaitForExit is called before kFailed is returned.
    if (code >= 0) return static_cast<unsigned long>(code);
    if (code != platform::kChildWaitStopped) platform::WaitForExit(pid);
    return kFailed;
}

// The first visible, titled top-level window without owner that the process
// announces as its own (_NET_WM_PID); restored when minimised, then raised and
// focused by the window manager.
int CProcessMgr::SwitchProcessIntoForeground(unsigned long processId) const {
    // Process id 0 never owns a window.
    if (processId == 0) return 0;
    for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows()) {
        if (window.owner != kNoWindow || window.title.empty() || !window.visible) continue;
        if (platform::WindowProcessId(window.id) != processId) continue;
        if (platform::IsWindowMinimized(window.id))
            platform::ShowWindow(window.id, platform::ShowCommand::Normal);
        platform::ActivateWindow(window.id);
        return 1;
    }
    return 0;
}

int CProcessMgr::SwitchProcessIntoForeground(const std::string& program) const {
    // Only the first process that matches the program is raised.
    const unsigned long pid = IsProgramRunning(program);
    return pid != 0 ? SwitchProcessIntoForeground(pid) : 0;
}

void CProcessMgr::OnExecError(int systemError, const std::string& program) {
    std::string text;
    // GetErrorText's return value is ignored; the logged text is "Unknown error." when the system
    // has no message.
    GetErrorText(systemError, text);
    LogError(program + " : " + text);
}

int CProcessMgr::GetErrorText(int systemError, std::string& text) {
    // Error 0 is treated as unknown, and the function returns 0 for it.
    const char* message = systemError != 0 ? std::strerror(systemError) : nullptr;
    text = message != nullptr ? message : "Unknown error.";
    return message != nullptr;
}
