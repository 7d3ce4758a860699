// Window commands on a real terminal (xterm): its title is written as
// COMPOUND_TEXT when it leaves Latin-1, and it keeps its size to its
// character grid.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "window_commands_fixture.h"

// Starts a real xterm whose title mixes Latin-1 with characters beyond it, then checks that
// FindWindow, the window list and ResizeWindow handle that title. Terminal owns the child process:
// the constructor spawns it under a UTF-8 locale, and the destructor terminates and reaps it. The
// test first retries FindWindow until the title matches, then walks the visible list for the exact
// title. Finally it resizes and checks that the size is not exceeded and that no "did not give
// window" error was logged.
extern char** environ;

namespace {

// xterm with a title, in a UTF-8 locale, running nothing of interest.
class Terminal {
  public:
    explicit Terminal(const std::string& title) {
        std::vector<std::string> args = {"xterm", "-T", title, "-e", "sleep", "600"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"LC_ALL=C.UTF-8"};
        // Every inherited variable is copied except LC_ALL, so the forced C.UTF-8 value is the
        // only one the child sees.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // A failed spawn leaves m_pid at -1, which Started reports and the destructor skips.
        if (posix_spawnp(&m_pid, "xterm", nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~Terminal() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    bool Started() const { return m_pid > 0; }

  private:
    pid_t m_pid = -1;
};

TEST_F(WindowCommands, ATerminalIsFoundByItsTitleAndSizedOnItsGrid) {
    const std::string title = "Utf Caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD";
    Terminal terminal(title);
    ASSERT_TRUE(terminal.Started()) << "xterm is not installed";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Run("FindWindow(\"" + title + "\")") == 1; }))
        << "the terminal's title was never matched";

    bool listed = false;
    for (int more = Run("GetFirstWindow(%TITLE,Visible)"); more && !listed;
         more = Run("GetNextWindow(%TITLE)"))
        listed = Var("%TITLE") == title;
    EXPECT_TRUE(listed) << "not in the window list with its characters";

    ASSERT_TRUE(Run("ResizeWindow(\"" + title + "\",500,360)"));
    ASSERT_TRUE(Run("GetWindowSize(\"" + title + "\",%WIDTH,%HEIGHT)"));
    // xterm rounds its size to whole character cells, so the result may be smaller than asked for
    // but never larger.
    EXPECT_LE(IntVar("%WIDTH"), 500);
    EXPECT_LE(IntVar("%HEIGHT"), 360);
    const std::string log = m_settings.Dir().File("error.log");
    const std::string errors = testsupport::FileExists(log) ? testsupport::ReadFile(log) : "";
    EXPECT_EQ(errors.find("did not give window"), std::string::npos) << errors;
}

}  // namespace
