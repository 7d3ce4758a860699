// The message action sends real datagrams: read by a socket of the test and
// by veskmsg --listen running as a child. Names that must not resolve are
// looked up inside a private network namespace, where no name server is
// reachable.
#include "scheduler/actions/notecaster_message.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/notecaster_link.h"
#include "common/profile.h"
#include "scheduler/archive/archive.h"
#include "support/datagram_receiver.h"
#include "support/isolated_settings.h"
#include "support/silent_network.h"

namespace {

// Longest wait for one more chunk of listener output, in milliseconds; Line gives up and returns
// an empty string once it passes.
constexpr int kLineLimitMs = 30000;
// How long a refused command line may take to end: 30 s in 10 ms steps.
constexpr int kRefusalPolls = 3000;
constexpr useconds_t kRefusalPollUs = 10000;

// Each test gets its own settings and a bound datagram socket, and the profile's Notecaster port
// is set to that socket, so every message sent to this machine arrives at the receiver.
struct NotecasterMessageTest : ::testing::Test {
    void SetUp() override {
        // A zero port means the receiver could not bind, and nothing below could arrive.
        ASSERT_NE(receiver.Port(), 0);
        ASSERT_TRUE(WriteProfileInt("Notecaster", "Port", receiver.Port()));
        // Errors go to a log inside the isolated directory, so each test reads only what its own
        // runs logged.
        ASSERT_TRUE(WriteProfileString("System", "ErrorLog", settings.Dir().File("error.log")));
    }
    std::string ErrorLog() const {
        const std::string path = settings.Dir().File("error.log");
        // A log that was never written reads as empty, so "nothing logged" compares equal to "".
        return testsupport::FileExists(path) ? testsupport::ReadFile(path) : "";
    }
    static CNotecasterMessage Message(const std::string& computer, const std::string& text) {
        CNotecasterMessage action;
        action.SetComputer(computer);
        action.SetMessage(text);
        return action;
    }

    testsupport::IsolatedSettings settings;
    testsupport::DatagramReceiver receiver;
};

// veskmsg --listen on a free port, its output read line by line.
class Listener {
  public:
    Listener() {
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the exec'd program; the copy dup2 makes as stdout
        // does not carry the flag, so only stdout survives the exec. If pipe2 fails there is no
        // child and no output, and Line returns empty.
        if (pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            // Port 0 asks for any free port; the listener reports the one it got on its first
            // line. If exec fails, _exit(127) ends the child without running the test's exit
            // handlers.
            execl(VESKMSG_PATH, VESKMSG_PATH, "--listen", "0", nullptr);
            _exit(127);
        }
        // The parent closes its copy of the write end so that a read returns end of file once the
        // child exits, instead of blocking.
        close(out[1]);
        m_output = out[0];
    }
    ~Listener() {
        if (m_pid > 0) Stop();
        if (m_output >= 0) close(m_output);
    }
    // Returns the next line without its newline, reading chunks of up to 4096 bytes until a
    // newline is buffered; bytes after the newline stay in m_buffer for the next call. A timeout,
    // end of file or read error returns an empty string.
    std::string Line() {
        while (m_buffer.find('\n') == std::string::npos) {
            pollfd ready{m_output, POLLIN, 0};
            char chunk[4096];
            // poll returns 0 when kLineLimitMs pass with nothing readable and -1 on error; both
            // end the wait.
            if (poll(&ready, 1, kLineLimitMs) != 1) return {};
            const ssize_t got = read(m_output, chunk, sizeof chunk);
            if (got <= 0) return {};
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
        const std::size_t end = m_buffer.find('\n');
        std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return line;
    }
    // SIGTERM; the exit code.
    int Stop() {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        // Clearing m_pid keeps the destructor from signalling and waiting a second time.
        m_pid = -1;
        // Follows the shell convention: a normal exit gives its code, a death by signal gives 128
        // plus the signal, e.g. 143 if SIGTERM went unhandled.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_buffer;
};

}  // namespace

// Tags are matched exactly: <n> and <BR> give a newline, <t> a tab, <bell> the bell, <lt> and <gt>
// the angle brackets, while <Tab>, an empty <> and an unclosed tag stay as written. Text made from
// <lt> and <gt> is not converted again, and in "<<n>>" the stray outer brackets stay, giving
// "<\n>".
TEST(NotecasterMarkup, TagsBecomeControlCodes) {
    const struct {
        const char* text;
        const char* converted;
    } cases[] = {
        {"plain", "plain"},
        {"a<n>b<BR>c", "a\nb\nc"},
        {"<t>x<Tab>", "\tx<Tab>"},
        {"ring<bell>", "ring\a"},
        {"<lt>n<gt> is written <lt>n<gt>", "<n> is written <n>"},
        {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
        {"<<n>>", "<\n>"},
        {"unclosed <n", "unclosed <n"},
        {"<>", "<>"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertNotecasterMarkup(c.text), c.converted) << c.text;
}

// A schedule keeps the computer and the message; the result is not stored.
TEST(NotecasterMessageArchive, FieldsSurviveASchedule) {
    CNotecasterMessage stored;
    stored.SetComputer("MYCOMP");
    stored.SetMessage("At first<n>checkpoint");
    CArchive writer;
    writer.WriteObject(&stored);
    CArchive reader(writer.Bytes());
    // Written through the archive and read back as a CBaseAction, the way a stored schedule is
    // loaded.
    const auto loaded =
        reader.ReadObjectAs<CNotecasterMessage>(CBaseAction::classCBaseAction, false);
    ASSERT_NE(loaded, nullptr) << reader.Error();
    // Comparing the class descriptors' addresses shows the concrete type came back, not only the
    // base class.
    ASSERT_EQ(&loaded->GetRuntimeClass(), &CNotecasterMessage::classCNotecasterMessage);
    EXPECT_EQ(loaded->GetComputer(), "MYCOMP");
    EXPECT_EQ(loaded->GetMessage(), "At first<n>checkpoint");
    EXPECT_EQ(loaded->GetRawResult(), CBaseAction::kNotRun);
    EXPECT_EQ(loaded->GetLastResultAsString(), "None");
    // AtEnd shows the reader used exactly the bytes the writer produced.
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(NotecasterMessageTest, SendsOneZeroTerminatedDatagramToThisMachine) {
    // An empty computer name, "localhost" in any letter case and the loopback address all send to
    // this machine, so all four reach the receiver.
    for (const char* computer : {"", "localhost", "LocalHost", "127.0.0.1"}) {
        CNotecasterMessage action = Message(computer, "At first<n>checkpoint");
        EXPECT_EQ(action.GetRawResult(), CBaseAction::kNotRun);
        action.Run();
        EXPECT_EQ(action.GetRawResult(), CNotecasterMessage::kSent)
            << computer << action.GetProblem();
        EXPECT_EQ(action.GetLastResultAsString(), "Success");
        const std::optional<std::string> datagram = receiver.Receive();
        ASSERT_TRUE(datagram) << computer;
        // The explicit length 20 keeps the terminating zero: 19 bytes of converted text, with <n>
        // already a newline, plus one zero byte.
        EXPECT_EQ(*datagram, std::string("At first\ncheckpoint\0", 20)) << computer;
    }
    // An empty computer name is described as localhost.
    EXPECT_EQ(Message("", "x").GetDescription(), "Send message to localhost running Notecaster");
    EXPECT_EQ(Message("MYCOMP", "x").GetDescription(), "Send message to MYCOMP running Notecaster");
    // Successful sends log nothing.
    EXPECT_EQ(ErrorLog(), "");
}

TEST_F(NotecasterMessageTest, FailuresAreLoggedAndLeaveTheTaskResultAlone) {
    // The largest message that fits is sent whole; one byte more is refused.
    const std::string fits(kMaxDatagramBytes - 1, 'm');
    CNotecasterMessage largest = Message("", fits);
    largest.Run();
    EXPECT_EQ(largest.GetRawResult(), CNotecasterMessage::kSent) << largest.GetProblem();
    const std::optional<std::string> datagram = receiver.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(datagram->size(), kMaxDatagramBytes);

    // One byte more is refused: the failure shows in the raw result and the problem text, while
    // GetLastResult stays 0, so a failed send does not fail the task.
    CNotecasterMessage tooLarge = Message("", fits + "m");
    tooLarge.Run();
    EXPECT_EQ(tooLarge.GetRawResult(), CNotecasterMessage::kSendFailed);
    EXPECT_EQ(tooLarge.GetLastResult(), 0u);
    EXPECT_NE(tooLarge.GetProblem().find("at most 65507"), std::string::npos)
        << tooLarge.GetProblem();
    // The size in the log counts the text together with its zero byte.
    EXPECT_NE(ErrorLog().find(
                  "Error sending Notecaster message to localhost: the message is 65508 bytes"),
              std::string::npos)
        << ErrorLog();

    std::string why;
    // The lookup runs inside a network namespace with no reachable name server, so it fails
    // without network traffic; the name is under the reserved .invalid domain as well. When no
    // namespace can be made, why holds the reason and the test is skipped.
    const bool ran = testsupport::RunInSilentNetwork(
        [] {
            CNotecasterMessage unknown = Message("no-such-computer.invalid", "hello");
            unknown.Run();
            EXPECT_EQ(unknown.GetRawResult(), CNotecasterMessage::kSendFailed);
            EXPECT_EQ(unknown.GetLastResult(), 0u);
            EXPECT_NE(
                unknown.GetLastResultAsString().find(
                    "Error sending Notecaster message to no-such-computer.invalid: cannot resolve"),
                std::string::npos)
                << unknown.GetLastResultAsString();
        },
        why);
    if (!ran) GTEST_SKIP() << why;
    // The line logged inside the namespace lands in the same error log file.
    EXPECT_NE(ErrorLog().find("no-such-computer.invalid: cannot resolve"), std::string::npos)
        << ErrorLog();
}

TEST_F(NotecasterMessageTest, VeskmsgListenPrintsEachMessageOnALine) {
    Listener listener;
    // The first line announces the port the listener took; its last space-separated word is the
    // number.
    const std::string ready = listener.Line();
    ASSERT_EQ(ready.rfind("listening on port ", 0), 0u) << ready;
    const int port = std::stoi(ready.substr(ready.rfind(' ') + 1));
    // Repointing the profile port sends the following messages to the listener instead of the
    // fixture's receiver.
    ASSERT_TRUE(WriteProfileInt("Notecaster", "Port", port));
    // All messages are sent before any is read; the pipe holds the printed lines until Line takes
    // them, in the order sent.
    for (const char* text : {"first", "two<n>lines<t>and a tab", "back\\slash \xC3\xA9t\xC3\xA9"}) {
        CNotecasterMessage action = Message("localhost", text);
        action.Run();
        ASSERT_EQ(action.GetRawResult(), CNotecasterMessage::kSent) << action.GetProblem();
    }
    EXPECT_EQ(listener.Line(), "127.0.0.1: first");
    // Each line starts with the sender's address; control characters are printed as \n and \t and
    // a backslash is doubled, so every message stays on one line, while UTF-8 bytes pass through
    // unchanged.
    EXPECT_EQ(listener.Line(), "127.0.0.1: two\\nlines\\tand a tab");
    EXPECT_EQ(listener.Line(), "127.0.0.1: back\\\\slash \xC3\xA9t\xC3\xA9");
    // Stop sends SIGTERM; 0 means the listener handled it and exited normally.
    EXPECT_EQ(listener.Stop(), 0);
}

// Wrong command lines end at once with exit code 2 instead of listening.
TEST(Veskmsg, WrongCommandLinesAreRefused) {
    // No arguments, an unknown option, a port that is not a number, one above 65535, a negative
    // one, an empty one, and an extra argument.
    const std::vector<std::vector<const char*>> cases = {{},
                                                         {"--bogus"},
                                                         {"--listen", "abc"},
                                                         {"--listen", "70000"},
                                                         {"--listen", "-1"},
                                                         {"--listen", ""},
                                                         {"--listen", "1", "2"}};
    for (const auto& arguments : cases) {
        std::vector<char*> argv{const_cast<char*>(VESKMSG_PATH)};
        for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // stderr goes to /dev/null so the refusal messages do not fill the test output; stdout
            // is left alone.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execv(VESKMSG_PATH, argv.data());
            // 127 if exec fails, which the check below counts as a failure, not a refusal.
            _exit(127);
        }
        // A command line taken for a valid one would listen: end it then.
        int status = 0;
        // WNOHANG returns 0 while the child runs; after kRefusalPolls checks the child is taken to
        // be listening and killed, so WIFEXITED is false and the case fails.
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == kRefusalPolls) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            usleep(kRefusalPollUs);
        }
        // The message names the first argument and the count, since several cases share a first
        // argument.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
            << (arguments.empty() ? "(none)" : arguments[0]) << " " << arguments.size();
    }
}
