// The login action: a throwaway user checked by the real PAM stack, and the
// effective ids of the running thread only.
#include "scheduler/actions/login_action.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/profile.h"
#include "support/child_process.h"
#include "support/isolated_settings.h"
#include "support/throwaway_user.h"

namespace {

constexpr const char* kPassword = "Ebb-4-flow";
constexpr uid_t kNobody = 65534;

uid_t ThreadEuid() {
    return static_cast<uid_t>(syscall(SYS_geteuid));
}

// A user that exists only for one test, with kPassword.
class ThrowawayUser : public testsupport::ThrowawayUser {
  public:
    ThrowawayUser()
        : testsupport::ThrowawayUser("vesklog", kPassword,
                                     [] { CLogin::RestoreThreadIdentity(); }) {}
};

class LoginAction : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log")));
    }
    std::string ErrorLog() const {
        const std::string path = m_settings.Dir().File("error.log");
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    static CLogin Login(const std::string& user, const std::string& password) {
        CLogin action;
        action.SetUserName(user);
        action.SetPassword(password);
        return action;
    }

    testsupport::IsolatedSettings m_settings;
};

// The thread that ran the action acts as the user; a thread of the
// program that was running already stays as it was; restoring goes back.
TEST_F(LoginAction, TheRunningThreadBecomesTheUser) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    std::promise<void> asked;
    std::promise<uid_t> answer;
    std::thread bystander([&] {
        asked.get_future().wait();
        answer.set_value(ThreadEuid());
    });
    CLogin action = Login(user.Name(), kPassword);
    EXPECT_EQ(action.GetLastResultAsString(), "None");
    action.Run();
    const uid_t switched = ThreadEuid();
    asked.set_value();
    const uid_t other = answer.get_future().get();
    bystander.join();
    EXPECT_TRUE(action.LoggedIn()) << action.GetLastResultAsString();
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    EXPECT_EQ(action.GetLastResult(), 0u);
    EXPECT_EQ(switched, user.Uid());
    EXPECT_EQ(other, 0u);
    EXPECT_TRUE(CLogin::RestoreThreadIdentity());
    EXPECT_EQ(ThreadEuid(), 0u);
    EXPECT_FALSE(CLogin::RestoreThreadIdentity());
}

// Refused logons switch nobody and say why; a second login on a switched
// thread starts again from the thread's own user.
TEST_F(LoginAction, RefusedLoginsSwitchNobody) {
    if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
    ThrowawayUser user;
    ASSERT_TRUE(user.Made());
    struct Case {
        std::string user;
        std::string password;
        std::string why;
    };
    const std::vector<Case> cases = {
        {user.Name(), "wrong", "Login of the user " + user.Name() + " failed: "},
        {"vesk-no-such-user", kPassword, "Login of the user vesk-no-such-user failed: "},
        {"", kPassword, "no user name"},
    };
    for (const Case& c : cases) {
        CLogin action = Login(c.user, c.password);
        action.Run();
        EXPECT_FALSE(action.LoggedIn()) << c.user;
        EXPECT_EQ(ThreadEuid(), 0u) << c.user;
        EXPECT_NE(action.GetLastResultAsString().find(c.why), std::string::npos)
            << action.GetLastResultAsString();
        EXPECT_NE(ErrorLog().find(c.why), std::string::npos) << ErrorLog();
    }
    CLogin first = Login(user.Name(), kPassword);
    first.Run();
    ASSERT_EQ(ThreadEuid(), user.Uid());
    CLogin again = Login(user.Name(), kPassword);
    again.Run();
    EXPECT_TRUE(again.LoggedIn()) << again.GetLastResultAsString();
    EXPECT_EQ(ThreadEuid(), user.Uid());
    EXPECT_TRUE(CLogin::RestoreThreadIdentity());
    EXPECT_EQ(ThreadEuid(), 0u);
}

// Without root the action fails and says so.
TEST_F(LoginAction, WithoutRootItFailsClearly) {
    const pid_t child = testsupport::ForkChild([&] {
        if (geteuid() == 0 && setresuid(kNobody, kNobody, kNobody) != 0) return 10;
        CLogin action = Login("anyone", kPassword);
        action.Run();
        if (action.LoggedIn()) return 11;
        return action.GetLastResultAsString().find("switching users needs root") !=
                       std::string::npos
                   ? 0
                   : 12;
    });
    EXPECT_EQ(testsupport::WaitChild(child), 0);
}

}  // namespace
