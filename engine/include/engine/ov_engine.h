#pragma once
// COVEngine: the process-wide state of the macro engine (static members
// only): the variable stores, the internal list, the three logs, the exit
// code, the step delay, the number format and the window-search switches.
//
// Used by the one thread that runs macros; there are no locks.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The keyword constants of the result variables that commands write.
namespace ovvar {
inline constexpr const char* kForLoop = "%OV_FORLOOP";
inline constexpr const char* kInputDate = "%OV_INPUTDATE";
inline constexpr const char* kInputTime = "%OV_INPUTTIME";
inline constexpr const char* kDrive = "%OV_DRIVE";
inline constexpr const char* kDir = "%OV_DIR";
inline constexpr const char* kFile = "%OV_FILE";
inline constexpr const char* kExt = "%OV_EXT";
inline constexpr const char* kText = "%OV_TEXT";
inline constexpr const char* kPassword = "%OV_PASSWORD";
inline constexpr const char* kUser = "%OV_USER";
inline constexpr const char* kResponder = "%OV_RESPONDER";
inline constexpr const char* kDestination = "%OV_DESTINATION";
inline constexpr const char* kTtl = "%OV_TTL";
inline constexpr const char* kMilliseconds = "%OV_MILLISECONDS";
inline constexpr const char* kRgb = "%OV_RGB";
}  // namespace ovvar

class COVEngine {
  public:
    using VariableMap = std::map<std::string, std::string, std::less<>>;

    // Built-in variables. On Linux: %OV_APPLICATIONDIR is the program's
    // directory, %OV_SAMPLESDIR that directory + "/Samples" (only for the
    // program "ov"), %OV_SYSTEMDIR "/usr/bin" and %OV_WINDOWSDIR "/etc"
    // (where a Linux system keeps its programs and its configuration),
    // %OV_COMPUTERNAME the host name, %OV_USERNAME the effective user.
    static void DefineGlobalVariables();
    static void DefineGlobalVariable(const std::string& name, const std::string& value);

    static void ClearVariables();
    // Upper-cases `name` in place; the built-in value, else the user value;
    // an unknown "%..." name is created empty.
    static std::string GetVariable(std::string& name);
    static void SaveVariable(std::string_view name, std::string_view value);
    static void SaveVariable(std::string_view name, int number);
    // Appends to the variable's value where it is stored, so that a text
    // built by many appends costs what it holds, not its square.
    static void AppendToVariable(std::string_view name, std::string_view text);
    // Bytes of values GetVariable has copied out, for tests that count work.
    static std::uint64_t BytesCopiedOut() { return m_bytesCopiedOut; }
    // Reads "%NAME = value" lines; a missing file is ignored. 0, or the
    // errno (or platform/atomic_file.h error) of a file that cannot be read:
    // no regular file, over 64 MiB, a stop request.
    static int PreloadVariablesFromFile(const std::string& path);

    // Fast paths for the parser: `upperName` is already upper-cased.
    static const std::string* FindVariable(std::string_view upperName);
    static void CreateEmptyVariable(const std::string& upperName);
    static const VariableMap& GlobalVariables() { return m_aGlobalVars; }
    static const VariableMap& Variables() { return m_aVars; }

    // The internal list.
    static void ClearInternalList();
    static void AddList(const std::string& value, int unique);
    static void RemoveFromList(const std::string& mode, const std::string& value);
    static int LoadList(const std::string& path);
    static int SaveList(const std::string& path);
    static const std::vector<std::string>& GetList() { return m_aList; }

    // Logs: dated lines to the error and event logs, plain lines to the trace
    // log (only while tracing is on). No length limit.
    static void OVLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void OVLogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void OVLogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void SetErrorFile(const std::string& path) { m_sErrorFile = path; }
    static void SetEventFile(const std::string& path) { m_sEventFile = path; }
    static void SetTraceFile(const std::string& path) { m_sTraceFile = path; }
    static const std::string& GetErrorFile() { return m_sErrorFile; }
    static const std::string& GetEventFile() { return m_sEventFile; }
    static const std::string& GetTraceFile() { return m_sTraceFile; }
    static void ClearTraceFile();
    static void SetTraceMode(int on) { m_bTraceEnabled = on; }
    static int GetTraceMode() { return m_bTraceEnabled; }

    static int SetExitCode(std::uint32_t code);
    static std::uint32_t GetExitCode() { return m_dwExitCode; }
    // A negative delay is refused (0, value kept).
    static int SetStepDelay(long long ms);
    static std::uint32_t GetStepDelay() { return m_dwStepDelay; }
    static void SetDecimalMask(const std::string& format) { m_sDecimalMask = format; }
    static const std::string& GetDecimalMask() { return m_sDecimalMask; }

    static void SetWildcardSearches(int on) { m_bWildcardSearches = on; }
    static void SetChildWindowSearches(int on) { m_bChildWindowSearches = on; }
    static void SetRegularExpressionWildcards(int on) { m_bRegularExpressionWildcards = on; }
    static int GetWildcardSearches() { return m_bWildcardSearches; }
    static int GetChildWindowSearches() { return m_bChildWindowSearches; }
    static int GetRegularExpressionWildcards() { return m_bRegularExpressionWildcards; }
    // The text typed into the last InputBox, which SendInput types again.
    static void SetLastInputText(std::string_view text);
    static const std::string& GetLastInputText();
    // The top-level window with that title under the three switches above;
    // 0 when there is none (or no display).
    static std::uint32_t LookupWindow(const std::string& title);

    // Runs a macro file with stop on error and destroys it (the unattended
    // run). The error of loading the file (100 missing, 105 too large) and
    // the code of an unhandled error that stopped the run come back through
    // the pointers when given.
    static void RunMacroNormal(const std::string& path, std::uint32_t* loadError = nullptr,
                               std::uint32_t* stoppingError = nullptr);

    // The current value of a system-constant name (COMPUTER_NAME,
    // MEMORY_TOTALPHYSICAL, DISK_C_FREE, ...), else the text unchanged.
    static std::string TranslateStringIfSystemConstant(const std::string& text);

    // Security context. On Linux the "domain" is the host's domain name, or
    // the host name when it has none.
    static int GetUserDomain(std::string& user, std::string& domain);
    static int EnableTCBPrivileges();
    // Checks the password with PAM and makes the calling thread act as the
    // user (effective ids and groups); needs root (else error 1314). Every
    // step goes to the error log.
    static int ImpersonateOn(const std::string& domain, const std::string& user,
                             const std::string& password, std::uint32_t* error);
    // The calling thread is itself again; 0 when it was not impersonating.
    static int ImpersonateOff();
    static int IsImpersonationActive() { return m_bImpersonating; }

    // Values of the system for the built-ins and constants.
    static std::string ComputerName();
    static std::string UserName();
    static std::string SystemDirectory();
    static std::string WindowsDirectory();

  private:
    static VariableMap m_aGlobalVars;
    static VariableMap m_aVars;
    static std::uint64_t m_bytesCopiedOut;
    static std::vector<std::string> m_aList;
    static std::string m_sErrorFile;
    static std::string m_sEventFile;
    static std::string m_sTraceFile;
    static int m_bTraceEnabled;
    static std::uint32_t m_dwExitCode;
    static std::uint32_t m_dwStepDelay;
    static std::string m_sDecimalMask;
    static int m_bWildcardSearches;
    static int m_bChildWindowSearches;
    static int m_bRegularExpressionWildcards;
    static int m_bImpersonating;
};
