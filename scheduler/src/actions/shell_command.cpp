/*
 * Runs a stored command line as a scheduled action. Run translates the working directory and verb
 * and hands the line to Start. Start's Plan either finds an executable to run with the split
 * parameters, or checks that a file or address exists and gives it to the desktop opener xdg-open.
 * Every failure becomes a shell-style code from ShellCodeFor, stored with its text in m_dwResult
 * and m_strResult. A suspend action keeps following the started program: IsSuspended polls it and
 * records its exit code, and Stop ends it.
 */
#include "scheduler/actions/shell_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/argument_vector.h"
#include "common/text_case.h"
#include "common/web_page.h"
#include "platform/paths.h"

VESK_IMPLEMENT_SERIAL(CShellCommand, CBaseAction, 3);

namespace {

// How long each IsSuspended call lets Follow wait on the held program, in milliseconds;
// kStopGraceMs is the time Stop passes to End.
constexpr int kSuspendCheckMs = 100;
constexpr int kStopGraceMs = 6000;
constexpr const char* kOpenVerb = "open";

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "scheme:..." with a scheme of two letters or more (one letter is a drive).
bool IsUrl(const std::string& command) {
    const std::size_t colon = command.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(command[0]))) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(command[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// Joins a relative path to the working directory: "a.txt" in "/home/u" gives "/home/u/a.txt". An
// absolute path, an empty path or an empty directory leaves the path untouched.
std::string InDirectory(const std::string& path, const std::string& directory) {
    if (directory.empty() || path.empty() || path[0] == '/') return path;
    return directory + "/" + path;
}

// Why the file cannot be opened, as an errno; 0 when it exists. A file in a
// directory that does not exist is a path not found.
int MissingFileError(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return 0;
    // errno is saved before IsDirectory runs stat again and could overwrite it.
    const int error = errno;
    const std::size_t slash = path.find_last_of('/');
    // Example: "/no/such/a.txt" fails with ENOENT, and "/no/such" is not a directory, so the
    // result is ENOTDIR, later kPathNotFound. slash > 0 keeps a file directly under "/" as ENOENT.
    if (error == ENOENT && slash != std::string::npos && slash > 0 &&
        !IsDirectory(path.substr(0, slash)))
        return ENOTDIR;
    return error;
}

// A document named the Windows way ("docs\\a.txt") is looked for with
// slashes; a name that exists as written stays as it is.
std::string DocumentName(const std::string& command, const std::string& directory) {
    // Existence is tested with the working directory joined on, the same path Plan checks
    // afterwards.
    if (IsUrl(command) || MissingFileError(InDirectory(command, directory)) == 0) return command;
    return platform::WithForwardSlashes(command);
}

std::string ExitCodeText(std::uint32_t code) {
    // For example, exit code 3 gives "Error : Exit code: 3".
    return code == 0 ? "Success" : "Error : Exit code: " + std::to_string(code);
}

}  // namespace

// Maps an errno from a file check or from starting the process to a shell-style result code. Any
// errno not listed becomes kStartFailure, for which Start writes the strerror text instead of a
// table entry.
std::uint32_t CShellCommand::ShellCodeFor(int error) {
    switch (error) {
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case ENOEXEC:
            return kBadFormat;
        case ENOMEM:
            return kOutOfMemory;
        default:
            return kStartFailure;
    }
}

// Codes with no entry here, kStartFailure among them, read as plain "Error".
std::string CShellCommand::ShellErrorText(std::uint32_t code) {
    switch (code) {
        case 0:
            return "Success";
        case kFileNotFound:
            return "The specified file was not found";
        case kPathNotFound:
            return "The specified path was not found";
        case kAccessDenied:
            return "The operating system denied access to the specified file";
        case kBadFormat:
            return "The .exe file is invalid";
        case kOutOfMemory:
            return "There was not enough memory to complete the operation";
        case kNoAssociation:
            return "There is no application associated with the given file name extension";
        default:
            return "Error";
    }
}

std::string CShellCommand::GetLastResultAsString() const {
    // kNotRun is tested before 0 so an action that never ran reads "None"; a stored failure text
    // wins over the generic text for its code.
    if (m_dwResult == kNotRun) return "None";
    if (m_dwResult == 0) return "Success";
    return m_strResult.empty() ? ShellErrorText(m_dwResult) : m_strResult;
}

std::string CShellCommand::GetExecuteLine() const {
    return TranslateString(m_strCommandLine, false);
}

CShellCommand::Launch CShellCommand::Plan(const std::string& command,
                                          const std::string& directory) const {
    Launch launch;
    // A command that resolves, relative to the working directory, to an executable file is run
    // directly: argv[0] is the command as written and the translated parameters follow it.
    const std::string program =
        command.empty() ? std::string() : platform::SearchProgramFrom(command, directory);
    if (!program.empty() && ::access(program.c_str(), X_OK) == 0) {
        launch.program = program;
        launch.argv = SplitArguments(TranslateString(m_strParameters, false));
        launch.argv.insert(launch.argv.begin(), command);
        return launch;
    }
    // Anything else is opened by the desktop: it must exist, unless it is an
    // address.
    const std::string document = DocumentName(command, directory);
    // The checks run in this order and the first that hits decides: empty command, missing file
    // (addresses skip this check), a refusal from WebPageRefusal, no desktop opener. Only when
    // none hits is program set; an empty program tells Start the launch failed.
    if (command.empty()) {
        launch.code = kFileNotFound;
    } else if (const int error =
                   IsUrl(document) ? 0 : MissingFileError(InDirectory(document, directory));
               error != 0) {
        launch.code = ShellCodeFor(error);
    } else if (const std::string refusal = WebPageRefusal(document); !refusal.empty()) {
        launch.code = kStartFailure;
        launch.problem = "Error: " + refusal;
    } else if (const std::string opener = FindDesktopOpener(); opener.empty()) {
        launch.code = kNoAssociation;
    } else {
        launch.program = opener;
        // The parameters are not passed on when a document is opened.
        launch.argv = {"xdg-open", document};
    }
    return launch;
}

void CShellCommand::Fail(std::uint32_t code, const std::string& text) {
    m_dwResult = code;
    m_strResult = text;
    LogError("Error executing: " + GetExecuteLine() + " Error: " + text);
}

void CShellCommand::Start(const std::string& command, const std::string& directory) {
    Launch launch = Plan(command, directory);
    // A failed plan carries its own problem text when WebPageRefusal gave one; otherwise the table
    // text for its code is used.
    if (launch.program.empty()) {
        Fail(launch.code, launch.problem.empty() ? ShellErrorText(launch.code) : launch.problem);
        return;
    }
    // m_process.Start returns an errno, 0 on success, which is mapped the same way as the file
    // errors.
    const int error = m_process.Start({launch.program, std::move(launch.argv), directory});
    if (error != 0) {
        const std::uint32_t code = ShellCodeFor(error);
        Fail(code, code == kStartFailure ? "Error: " + std::string(std::strerror(error))
                                         : ShellErrorText(code));
        return;
    }
    m_dwResult = 0;
    m_strResult = "Success";
    // Only a suspend action keeps following the started program, so IsSuspended and Stop can read
    // its exit code later; otherwise it is released at once and the result stays "Success".
    if (!IsSuspend()) m_process.Release();
}

void CShellCommand::Run() {
    // m_bRunning brackets the whole run and is reset on every path below.
    m_process.m_bRunning = true;
    m_process.Release();  // an earlier run's program is no longer followed
    std::string directory = platform::WithForwardSlashes(TranslateString(m_strWorkingDir, false));
    // A working directory that does not exist is logged and dropped rather than failing the
    // action; the command is then searched and run without one.
    if (!directory.empty() && !IsDirectory(directory)) {
        LogError("Error setting working directory to " + directory);
        directory.clear();
    }
    const std::string verb = TranslateString(m_strVerb, false);
    // An empty verb counts as open, and the comparison ignores case, so "OPEN" passes.
    if (!verb.empty() && !EqualsNoCase(verb, kOpenVerb))
        Fail(kNoAssociation, "The verb \"" + verb + "\" is not supported: only \"open\" is");
    else
        Start(GetExecuteLine(), directory);
    m_process.m_bRunning = false;
}

int CShellCommand::IsSuspended() {
    // wasHeld is read before Follow runs; a program that was not held leaves the result text
    // untouched.
    const bool wasHeld = m_process.Held();
    bool unreadable = false;
    // A nonzero answer from Follow reports the action as still suspended; Follow writes the exit
    // code into m_dwResult.
    if (m_process.Follow(kSuspendCheckMs, m_dwResult, unreadable) != 0) return 1;
    if (!wasHeld) return 0;
    // unreadable means Follow could not collect the exit code. It is logged with the ECHILD text,
    // and the result text is still rebuilt from m_dwResult.
    if (unreadable)
        LogError("Error reading the exit code of " + GetExecuteLine() + ": " +
                 std::strerror(ECHILD));
    m_strResult = ExitCodeText(m_dwResult);
    return 0;
}

void CShellCommand::Stop() {
    if (!m_process.Held()) return;
    const int code = m_process.End(kStopGraceMs);
    // A negative value from End means no exit code was obtained; m_dwResult then keeps its earlier
    // value and the text is rebuilt from it.
    if (code >= 0) m_dwResult = static_cast<std::uint32_t>(code);
    m_strResult = ExitCodeText(m_dwResult);
}

void CShellCommand::Serialize(CArchive& ar) {
    // The class record comes first, then the base fields, then a version word, then this class's
    // fields; loading reads in exactly this order.
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(3);
    ar.String(m_strCommandLine);
    ar.String(m_strWorkingDir);
    ar.Int(m_nRunStyle);
    ar.String(m_strParameters);
    // When loading, this is the schema recorded in the archive, so schema 1 data lacks both result
    // fields and leaves them as they were.
    const std::uint16_t schema = ar.GetObjectSchema(classCShellCommand);
    if (schema > 1) ar.UInt(m_dwResult);
    if (schema > 2) ar.String(m_strResult);
}
