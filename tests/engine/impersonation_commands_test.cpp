// ImpersonateUser and RestoreUser: a throwaway user checked by the real PAM
// stack, and the effective ids of the macro thread only.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/password_scramble.h"
#include "common/profile.h"
#include "engine/macro.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "ov_process.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/throwaway_user.h"

namespace {

using testsupport::ReadFile;

constexpr const char* kPassword = "Tide-7-water";
constexpr uid_t kNobody = 65534;

uid_t ThreadEuid() {
    return static_cast<uid_t>(syscall(SYS_geteuid));
}

// A thread started before the switch, which reports its effective user
// when asked: threads started later inherit the switched ids.
class BystanderThread {
  public:
    BystanderThread()
        : m_thread([this] {
              m_asked.get_future().wait();
              m_euid.set_value(ThreadEuid());
          }) {}
    ~BystanderThread() {
        if (m_thread.joinable()) {
            Euid();
        }
    }
    BystanderThread(const BystanderThread&) = delete;
    BystanderThread& operator=(const BystanderThread&) = delete;

    uid_t Euid() {
        m_asked.set_value();
        const uid_t euid = m_euid.get_future().get();
        m_thread.join();
        return euid;
    }

  private:
    std::promise<void> m_asked;
    std::promise<uid_t> m_euid;
    std::thread m_thread;
};

// A user that exists only for one test, with kPassword.
class ThrowawayUser : public testsupport::ThrowawayUser {
  public:
    ThrowawayUser()
        : testsupport::ThrowawayUser("veskimp", kPassword, [] {
              if (COVEngine::IsImpersonationActive()) COVEngine::ImpersonateOff();
          }) {}
};

class Impersonation : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
        // The switched thread writes the engine's log and the test's files
        // as the user.
        const std::string log = m_settings.Dir().File("engine-error.log");
        testsupport::WriteFile(log, "");
        ASSERT_EQ(chmod(log.c_str(), 0666), 0);
        ASSERT_EQ(chmod(m_settings.Dir().Path().c_str(), 0755), 0);
        COVEngine::SetErrorFile(log);
    }
    void TearDown() override {
        if (COVEngine::IsImpersonationActive()) COVEngine::ImpersonateOff();
    }

    std::string Scrambled(const std::string& password) const {
        std::string text;
        EXPECT_TRUE(EncryptPassword(password, text));
        return text;
    }
    std::string Line(const std::string& user, const std::string& password) const {
        return "ImpersonateUser(.,\"" + user + "\",\"" + Scrambled(password) + "\")";
    }
    std::string EngineLog() const { return ReadFile(m_settings.Dir().File("engine-error.log")); }
    std::string CommonLog() const { return ReadFile(m_settings.Dir().File("error.log")); }

    int Run(const std::string& line) { return m_macro.Execute(line); }

    testsupport::IsolatedSettings m_settings;
    CMacro m_macro{std::vector<std::string>{}};
};

// The macro thread becomes the user, files it makes are the user's, other
// threads stay root, and RestoreUser brings root back.
TEST_F(Impersonation, SwitchesTheMacroThreadOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    const std::string shared = m_settings.Dir().File("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);

    const std::string switchLine = Line(user.Name(), kPassword);
    BystanderThread bystander;
    ASSERT_EQ(Run(switchLine), 1) << EngineLog();
    EXPECT_EQ(ThreadEuid(), user.Uid());
    EXPECT_EQ(bystander.Euid(), 0u);
    ASSERT_EQ(Run("WriteLineToFile(\"" + shared + "/made.txt\",\"hello\")"), 1);
    struct stat made {};
    ASSERT_EQ(stat((shared + "/made.txt").c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, user.Uid());
    EXPECT_EQ(Run(switchLine), 0) << "a second switch needs RestoreUser first";

    EXPECT_EQ(Run("RestoreUser()"), 1);
    EXPECT_EQ(ThreadEuid(), 0u);
    EXPECT_EQ(Run("RestoreUser()"), 0);
    const std::string log = EngineLog();
    EXPECT_NE(log.find("Local logon succeeded for " + user.Name()), std::string::npos) << log;
    EXPECT_NE(log.find("Impersonate: Result user: " + user.Name()), std::string::npos) << log;
    EXPECT_NE(log.find("Already impersonating another user"), std::string::npos) << log;
    EXPECT_NE(log.find("RestoreUser: Result user: root"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

// The end of a run undoes a switch the macro left on.
TEST_F(Impersonation, EndOfRunRestoresTheUser) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    const std::string file = m_settings.Dir().File("switch.ov");
    testsupport::WriteFile(file, Line(user.Name(), kPassword) + "\n");
    CMacro macro(file);
    macro.RunMacro(1, 0);
    EXPECT_EQ(ThreadEuid(), 0u);
    EXPECT_FALSE(COVEngine::IsImpersonationActive());
    EXPECT_NE(EngineLog().find("Impersonate: Result user: " + user.Name()), std::string::npos);
}

// Wrong passwords, unknown users and texts that are no scrambled password
// answer FALSE, go on, switch nobody and say why.
TEST_F(Impersonation, RefusedLogonsSwitchNobody) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    struct Case {
        std::string line;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {Line(user.Name(), "not-the-password"), "Local logon from .\\"},
        {Line("no-such-user-here", kPassword), "Local logon from .\\no-such-user-here: 1326"},
        {"ImpersonateUser(.," + user.Name() + "," + kPassword + ")", "not one scrambled here"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(m_macro.IsOk()) << c.line;
        EXPECT_EQ(ThreadEuid(), 0u) << c.line;
        EXPECT_NE((EngineLog() + CommonLog()).find(c.logged), std::string::npos) << c.line;
    }
}

// Without root the command is error 107 and says so.
TEST_F(Impersonation, WithoutRootIsAPrivilegeError) {
    const std::string line = Line("anyone", kPassword);
    const pid_t child = testsupport::ForkChild([&] {
        if (geteuid() == 0 && setresuid(kNobody, kNobody, kNobody) != 0) return 10;
        if (Run(line) != 0) return 11;
        return m_macro.GetLastError() == kMacroErrorPrivilege ? 0 : 12;
    });
    EXPECT_EQ(testsupport::WaitChild(child), 0);
}

}  // namespace

namespace {

uid_t OwnerOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// The real program's macro thread: files made between ImpersonateUser and
// RestoreUser are the user's, the others root's.
TEST(ImpersonationInOv, FilesMadeWhileSwitchedBelongToTheUser) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    testsupport::OvProcess ov;
    const std::string shared = ov.File("shared");
    ASSERT_EQ(chmod(ov.File("").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
    std::string scrambled;
    ASSERT_TRUE(EncryptPassword(kPassword, scrambled));
    const std::string switchLine =
        "ImpersonateUser(.,\"" + user.Name() + "\",\"" + scrambled + "\")";
    const std::string macro = ov.Macro(switchLine + "\nWriteLineToFile(\"" + shared +
                                       "/as-user.txt\",x)\nRestoreUser()\nWriteLineToFile(\"" +
                                       shared + "/as-root.txt\",x)\n");
    EXPECT_EQ(testsupport::OvProcess::WaitWithin(ov.Start(macro)), 0) << ov.StandardError();
    EXPECT_EQ(OwnerOf(shared + "/as-user.txt"), user.Uid());
    EXPECT_EQ(OwnerOf(shared + "/as-root.txt"), 0u);
}

}  // namespace
