// Environment, system constants, the version test and the recent-files list.
#include <sys/stat.h>
#include <unistd.h>

#include "common/logging.h"
#include "engine/macro_errors.h"
#include "program_commands_fixture.h"

namespace {

TEST_F(ProgramCommands, EnvironmentAndSystemConstantsAreStored) {
    testsupport::ScopedEnv set("VESK_FACT", "a b=c");
    // ScopedEnv and then unsetenv leave the variable absent rather than set to empty.
    testsupport::ScopedEnv unset("VESK_NOT_SET_ANYWHERE", "");
    ::unsetenv("VESK_NOT_SET_ANYWHERE");
    char host[256] = {};
    // Passing one byte less than the buffer keeps the final zero, so `host` ends even if the name
    // is cut.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    struct Case {
        std::string line;
        std::string variable;
        std::string expected;
    };
    // Constant names match without regard to case; an unknown name is stored as the name itself.
    const Case cases[] = {
        {"GetEnvironment(VESK_FACT, %E)", "%E", "a b=c"},
        {"GetEnvironment(VESK_NOT_SET_ANYWHERE, %E)", "%E", ""},
        {"GetSystem(COMPUTER_NAME, %S)", "%S", host},
        {"GetSystem(computer_name,%S)", "%S", host},
        {"GetSystem(NOT_A_CONSTANT, %S)", "%S", "NOT_A_CONSTANT"},
    };
    for (const Case& c : cases) {
        // Each variable starts as "old", so an empty expected value proves the command overwrote
        // it.
        COVEngine::SaveVariable(c.variable, "old");
        EXPECT_EQ(Run(c.line), 1) << c.line;
        EXPECT_EQ(Var(c.variable), c.expected) << c.line;
    }
}

TEST_F(ProgramCommands, LogSystemAppendsAStampedLine) {
    const std::string log = File("system.log");
    testsupport::WriteFile(log, "before\r\n");
    COVEngine::SaveVariable("%LOG", log);
    ASSERT_EQ(Run("LogSystem(%LOG, COMPUTER_NAME)"), 1);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string text = testsupport::ReadFile(log);
    // A starts-with test: the earlier line stays in front.
    ASSERT_EQ(text.rfind("before\r\n", 0), 0u);
    // "MM/DD/YY HH:MM:SS value" and CR LF.
    const std::string line = text.substr(8);
    EXPECT_EQ(line.substr(17), std::string(" ") + host + "\r\n") << line;
    EXPECT_EQ(line[2], '/');
    EXPECT_EQ(line[11], ':');
    COVEngine::SaveVariable("%LOG", File("no-dir/system.log"));
    // A log in a missing directory answers 0.
    EXPECT_EQ(Run("LogSystem(%LOG, COMPUTER_NAME)"), 0);
}

TEST_F(ProgramCommands, NoWindowsVersionIsThisSystem) {
    // Each name answers 0, quoted or bare, including empty text.
    for (const char* name : {"\"Windows 95\"", "\"windows xp\"", "\"WINDOWS 2000\"",
                             "\"Windows 98\"", "\"NT 4.0\"", "Vista", "\"\""})
        EXPECT_EQ(Run(std::string("IsOSVersion(") + name + ")"), 0) << name;
}

class RecentFiles : public ProgramCommands {
  protected:
    std::string Dir() const { return File("data"); }
    std::string Path() const { return Dir() + "/recently-used.xbel"; }
    // Built before SetUp runs, so XDG_DATA_HOME points the list at data/recently-used.xbel under
    // the test directory for the whole test.
    testsupport::ScopedEnv m_dataHome{"XDG_DATA_HOME", File("data")};
};

TEST_F(RecentFiles, AnAbsentListStaysAbsent) {
    EXPECT_EQ(Run("ClearDocumentsMenu()"), 1);
    EXPECT_FALSE(testsupport::FileExists(Path()));
}

TEST_F(RecentFiles, AListIsEmptiedInPlaceKeepingItsModeAndLink) {
    std::filesystem::create_directories(Dir());
    const std::string target = File("real.xbel");
    testsupport::WriteFile(target,
                           "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark "
                           "href=\"file:///tmp/secret.txt\"/></xbel>\n");
    ::chmod(target.c_str(), 0640);
    // The list is a link to real.xbel, which holds one bookmark and has mode 0640.
    std::filesystem::create_symlink(target, Path());
    ASSERT_EQ(Run("ClearDocumentsMenu()"), 1);
    // The link survives and its target loses the bookmark but keeps the xbel root and mode 0640,
    // so the list is rewritten through the link instead of being replaced.
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    const std::string text = testsupport::ReadFile(target);
    EXPECT_EQ(text.find("bookmark href"), std::string::npos) << text;
    EXPECT_NE(text.find("<xbel version=\"1.0\""), std::string::npos);
    EXPECT_NE(text.find("</xbel>"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(RecentFiles, SomethingElseAtItsPlaceIsAnErrorAndKept) {
    std::filesystem::create_directories(Path() + "/inside");
    // A directory where the list belongs answers 0 with kMacroErrorFile and is left as it is.
    EXPECT_EQ(Run("ClearDocumentsMenu()"), 0);
    EXPECT_EQ(m_macro.GetLastError(), kMacroErrorFile);
    EXPECT_TRUE(std::filesystem::is_directory(Path() + "/inside"));
}

}  // namespace
