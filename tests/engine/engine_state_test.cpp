// The engine's process-wide state: variables, the internal list, logs,
// settings and system constants, on real files and the real system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "common/drive_map.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The tests call COVEngine's static functions directly, so every piece of state they touch lives
// for the whole process. SetUp clears the variables and the internal list and points the error,
// event and trace logs into the directory of IsolatedSettings, where the tests read them back.
// TearDown clears both again and turns tracing off. Settings a test changes, such as the step
// delay and the exit code, are put back by that test itself.
class EngineState : public ::testing::Test {
  protected:
    void SetUp() override {
        COVEngine::ClearVariables();
        COVEngine::ClearInternalList();
        COVEngine::SetErrorFile(m_settings.Dir().File("error.log"));
        COVEngine::SetEventFile(m_settings.Dir().File("event.log"));
        COVEngine::SetTraceFile(m_settings.Dir().File("trace.log"));
    }
    void TearDown() override {
        COVEngine::ClearVariables();
        COVEngine::ClearInternalList();
        COVEngine::SetTraceMode(0);
    }
    testsupport::IsolatedSettings m_settings;
};

TEST_F(EngineState, Variables) {
    // The name is trimmed and upper-cased, so " %abc " is stored as %ABC.
    COVEngine::SaveVariable(" %abc ", "1");
    std::string name = "%Abc";
    EXPECT_EQ(COVEngine::GetVariable(name), "1");
    // GetVariable takes the name by reference and leaves it upper-cased.
    EXPECT_EQ(name, "%ABC");

    std::string fresh = "%NEW";
    EXPECT_EQ(COVEngine::GetVariable(fresh), "");
    // Reading an unknown name adds it with an empty value.
    EXPECT_EQ(COVEngine::Variables().count("%NEW"), 1u);

    // A name needs a % followed by more characters. Each rejected name leaves the count unchanged
    // and reads as empty.
    for (const char* bad : {"X", "%", "", "  %  "}) {
        const size_t before = COVEngine::Variables().size();
        COVEngine::SaveVariable(bad, "v");
        EXPECT_EQ(COVEngine::Variables().size(), before) << bad;
        std::string copy = bad;
        EXPECT_EQ(COVEngine::GetVariable(copy), "");
    }

    COVEngine::DefineGlobalVariables();
    COVEngine::SaveVariable("%OV_USERNAME", "someone else");
    std::string builtin = "%ov_username";
    // The global value wins over a variable saved under the same name.
    EXPECT_EQ(COVEngine::GetVariable(builtin), COVEngine::UserName());
    EXPECT_FALSE(COVEngine::UserName().empty());

    COVEngine::SaveVariable("%N", -42);
    std::string n = "%n";
    // The integer overload stores decimal text.
    EXPECT_EQ(COVEngine::GetVariable(n), "-42");
    COVEngine::ClearVariables();
    EXPECT_TRUE(COVEngine::Variables().empty());
    // ClearVariables leaves in place the globals made by DefineGlobalVariables.
    EXPECT_FALSE(COVEngine::GlobalVariables().empty());
}

TEST_F(EngineState, BuiltinsOnLinux) {
    COVEngine::DefineGlobalVariables();
    const auto& g = COVEngine::GlobalVariables();
    // The buffer is zero-filled and gethostname is given one byte less than its size, so the name
    // stays terminated even if it is cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(g.at("%OV_COMPUTERNAME"), host);
    EXPECT_EQ(g.at("%OV_SYSTEMDIR"), "/usr/bin");
    EXPECT_FALSE(g.at("%OV_APPLICATIONDIR").empty());
    EXPECT_NE(g.at("%OV_APPLICATIONDIR").back(), '/');
    // The test program is not "ov".
    EXPECT_EQ(g.count("%OV_SAMPLESDIR"), 0u);
}

TEST_F(EngineState, PreloadFile) {
    const std::string path = m_settings.Dir().File("vars.txt");
    WriteFile(
        path,
        "%SERVER = backup01\r\n%A=1=2\nA=1\n// comment\n\n  %b =  spaced value  \n%NOEQUALS\n");
    // For each line, CR is dropped, the name and value are trimmed, the value runs from the first
    // = to the end, and the name is upper-cased. Lines without a leading %, lines without =, empty
    // lines and // comments are skipped, which leaves 3 variables.
    COVEngine::PreloadVariablesFromFile(path);
    const auto& v = COVEngine::Variables();
    EXPECT_EQ(v.at("%SERVER"), "backup01");
    EXPECT_EQ(v.at("%A"), "1=2");
    EXPECT_EQ(v.at("%B"), "spaced value");
    EXPECT_EQ(v.size(), 3u);
    // A missing file adds nothing.
    COVEngine::PreloadVariablesFromFile(m_settings.Dir().File("missing.txt"));
    EXPECT_EQ(v.size(), 3u);
}

// Only a regular file is read for variables; the answer says why not.
TEST_F(EngineState, PreloadRefusesWhatIsNoFile) {
    const std::string fifo = m_settings.Dir().File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero and the FIFO both exist, but neither is a regular file.
    for (const std::string& path : {std::string("/dev/zero"), fifo})
        EXPECT_EQ(COVEngine::PreloadVariablesFromFile(path), platform::kErrorNotRegularFile)
            << path;
    // A missing file answers 0, unlike the refused paths.
    EXPECT_EQ(COVEngine::PreloadVariablesFromFile(m_settings.Dir().File("missing.txt")), 0);
    EXPECT_TRUE(COVEngine::Variables().empty());
}

TEST_F(EngineState, InternalList) {
    COVEngine::AddList("PARIS", 0);
    // With 1, the value is refused because PARIS is already present regardless of case. With 0,
    // duplicates are added.
    COVEngine::AddList("Paris", 1);
    EXPECT_EQ(COVEngine::GetList().size(), 1u);
    COVEngine::AddList("Paris", 0);
    COVEngine::AddList("Rome", 0);
    EXPECT_EQ(COVEngine::GetList(), (std::vector<std::string>{"PARIS", "Paris", "Rome"}));

    // Index mode ignores -1, 3 (one past the last of three items) and text that is not a number.
    for (const char* index : {"-1", "3", "x"}) COVEngine::RemoveFromList("Index", index);
    COVEngine::RemoveFromList("index", "1");  // not the index mode: a value
    EXPECT_EQ(COVEngine::GetList().size(), 3u);
    // Indexes start at 0, so 1 removes "Paris".
    COVEngine::RemoveFromList("Index", "1");
    EXPECT_EQ(COVEngine::GetList(), (std::vector<std::string>{"PARIS", "Rome"}));
    // Value mode compares without case, so "paris" removes "PARIS".
    COVEngine::RemoveFromList("Value", "paris");
    EXPECT_EQ(COVEngine::GetList(), (std::vector<std::string>{"Rome"}));

    const std::string path = m_settings.Dir().File("list.txt");
    COVEngine::AddList("Oslo", 0);
    ASSERT_TRUE(COVEngine::SaveList(path));
    // Each item is written with a CR LF ending.
    EXPECT_EQ(ReadFile(path), "Rome\r\nOslo\r\n");
    COVEngine::ClearInternalList();
    ASSERT_TRUE(COVEngine::LoadList(path));
    EXPECT_EQ(COVEngine::GetList(), (std::vector<std::string>{"Rome", "Oslo"}));

    const std::string created = m_settings.Dir().File("created.txt");
    // Loading a file that does not exist creates it empty and answers true. A path whose directory
    // is missing fails for both loading and saving.
    EXPECT_TRUE(COVEngine::LoadList(created));
    EXPECT_TRUE(COVEngine::GetList().empty());
    EXPECT_TRUE(testsupport::FileExists(created));
    EXPECT_FALSE(COVEngine::LoadList(m_settings.Dir().File("no/such/dir/list.txt")));
    EXPECT_FALSE(COVEngine::SaveList(m_settings.Dir().File("no/such/dir/list.txt")));
}

// Error and event lines start with a 17-character MM/DD/YY HH:MM:SS stamp, while trace lines have
// none. A trace line written while trace mode is 0 is dropped, and a 5000-character line is kept
// whole.
TEST_F(EngineState, Logs) {
    COVEngine::OVLogError("code %d", 7);
    COVEngine::OVLogEvent("%s", "started");
    COVEngine::OVLogTrace("not traced");
    COVEngine::SetTraceMode(1);
    COVEngine::OVLogTrace("traced %s", "line");
    const std::string longText(5000, 'x');
    COVEngine::OVLogTrace("%s", longText.c_str());

    const std::string error = ReadFile(COVEngine::GetErrorFile());
    // The template has the length of a real stamp, so the expected size is 17 + 9 = 26 bytes.
    ASSERT_EQ(error.size(), std::string("MM/DD/YY HH:MM:SS code 7\r\n").size());
    EXPECT_EQ(error.substr(2, 1), "/");
    EXPECT_EQ(error.substr(17), " code 7\r\n");
    EXPECT_EQ(ReadFile(COVEngine::GetEventFile()).substr(17), " started\r\n");
    EXPECT_EQ(ReadFile(COVEngine::GetTraceFile()), "traced line\r\n" + longText + "\r\n");
    // ClearTraceFile deletes the file rather than emptying it.
    COVEngine::ClearTraceFile();
    EXPECT_FALSE(testsupport::FileExists(COVEngine::GetTraceFile()));
}

TEST_F(EngineState, Settings) {
    const std::uint32_t before = COVEngine::GetStepDelay();
    // A negative delay is refused and the old delay is kept. The old delay is restored at the end
    // because it is process-wide.
    EXPECT_FALSE(COVEngine::SetStepDelay(-1));
    EXPECT_EQ(COVEngine::GetStepDelay(), before);
    EXPECT_TRUE(COVEngine::SetStepDelay(0));
    EXPECT_EQ(COVEngine::GetStepDelay(), 0u);
    EXPECT_TRUE(COVEngine::SetStepDelay(before));
    // SetExitCode answers 1. The code is reset to 0 afterwards so the value does not carry into
    // later tests.
    EXPECT_EQ(COVEngine::SetExitCode(22), 1);
    EXPECT_EQ(COVEngine::GetExitCode(), 22u);
    COVEngine::SetExitCode(0);
    // The defaults are two decimals, wildcard searches on, and child-window and regular-expression
    // searches off.
    EXPECT_EQ(COVEngine::GetDecimalMask(), "%.2f");
    EXPECT_EQ(COVEngine::GetWildcardSearches(), 1);
    EXPECT_EQ(COVEngine::GetChildWindowSearches(), 0);
    EXPECT_EQ(COVEngine::GetRegularExpressionWildcards(), 0);
}

TEST_F(EngineState, SystemConstants) {
    struct statvfs root {};
    ASSERT_EQ(::statvfs("/", &root), 0);
    // Names are matched without case. DISK_C maps to /, so its size equals the statvfs block count
    // times the fragment size.
    const long long size = std::stoll(COVEngine::TranslateStringIfSystemConstant("disk_c_size"));
    EXPECT_EQ(static_cast<unsigned long long>(size), root.f_blocks * root.f_frsize);
    EXPECT_GT(std::stoll(COVEngine::TranslateStringIfSystemConstant("DISK_C_FREE")), 0);
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("DISK_Q_FREE"), "0");  // not mapped
    // A drive part of two letters, or an unknown suffix, leaves the text as given.
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("DISK_CC_FREE"), "DISK_CC_FREE");
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("DISK_C_FULL"), "DISK_C_FULL");
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("Hello"), "Hello");
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("MEMORY_BOGUS"), "MEMORY_BOGUS");
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("user_name"), COVEngine::UserName());
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("COMPUTER_NAME"),
              COVEngine::ComputerName());
    // rfind at position 0 checks that the text starts with Linux.
    EXPECT_EQ(COVEngine::TranslateStringIfSystemConstant("OS_VERSION").rfind("Linux", 0), 0u);

    const long long total =
        std::stoll(COVEngine::TranslateStringIfSystemConstant("MEMORY_TOTALPHYSICAL"));
    const long long avail =
        std::stoll(COVEngine::TranslateStringIfSystemConstant("MEMORY_AVAILPHYSICAL"));
    const long long percent =
        std::stoll(COVEngine::TranslateStringIfSystemConstant("MEMORY_PERCENTUSED"));
    // Available memory must be at most the total, and the percentage must lie between 0 and 100.
    EXPECT_GT(total, 0);
    EXPECT_LE(avail, total);
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    // The page file total must be at least the physical total.
    EXPECT_GE(std::stoll(COVEngine::TranslateStringIfSystemConstant("MEMORY_TOTALPAGEFILE")),
              total);
    EXPECT_GT(std::stoll(COVEngine::TranslateStringIfSystemConstant("MEMORY_AVAILVIRTUAL")), 0);
}

TEST_F(EngineState, DriveMapFromSettings) {
    const std::string dir = m_settings.Dir().Path();
    // After Q is mapped to the settings directory, DISK_q_SIZE reports that file system's size,
    // with the letter matched without case.
    ASSERT_TRUE(MapDriveLetter('Q', dir));
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(dir.c_str(), &fs), 0);
    EXPECT_EQ(std::stoull(COVEngine::TranslateStringIfSystemConstant("DISK_q_SIZE")),
              fs.f_blocks * fs.f_frsize);
}

// Not root: the privilege is missing (1314); root: PAM knows no such user
// (1326, the wrong user or password).
TEST_F(EngineState, ImpersonationFailsAndLogs) {
    const std::uint32_t expected = ::geteuid() == 0 ? 1326u : 1314u;
    std::uint32_t error = 0;
    EXPECT_FALSE(COVEngine::ImpersonateOn("DOMAIN", "no-such-user-here", "secret", &error));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(COVEngine::IsImpersonationActive());
    // ImpersonateOff with nothing active writes a note to the log instead of failing.
    COVEngine::ImpersonateOff();
    const std::string log = ReadFile(COVEngine::GetErrorFile());
    // Both the starting user and the failed logon are logged. The logon line joins domain and user
    // with a backslash and adds the error code.
    EXPECT_NE(log.find("Impersonate: Initial user: " + COVEngine::UserName()), std::string::npos);
    EXPECT_NE(
        log.find("Local logon from DOMAIN\\no-such-user-here: " + std::to_string(expected) + " - "),
        std::string::npos);
    EXPECT_NE(log.find("RestoreUser: Impersonation is not active, no user to restore"),
              std::string::npos);
    // The password must not appear in the log.
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

}  // namespace
