// The DDE commands as macro lines against a real D-Bus: a private bus
// daemon (itself a peer: org.freedesktop.DBus) and a small service with
// methods and properties of each type (tests/harness/dde_test_service.py).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "dde_test_bus.h"
#include "engine/dde.h"
#include "platform/stop_request.h"
#include "value_commands_fixture.h"

namespace {

using testsupport::DdeTestBus;

// Thirty seconds for every transaction, so a slow machine does not trip a time-out that the test
// did not ask for.
constexpr int kPatientTimeoutMs = 30000;
// The object path and the interface form one quoted argument separated by a blank; the quotes keep
// the blank from splitting it.
const std::string kOpenTopic = "\"/org/vesk/DdeTest org.vesk.DdeTest\"";

// An item read with DdeRead: the value stored, or (value nullptr) FALSE
// with the code.
struct ReadCase {
    std::string item;
    const char* value;
    unsigned code;
};

class DdeCommands : public ValueCommands {
  protected:
    // One bus and service serve the whole suite, so values that one test sets on the service can
    // still be seen by later tests.
    static void SetUpTestSuite() { s_bus = std::make_unique<DdeTestBus>(); }
    static void TearDownTestSuite() { s_bus.reset(); }

    void SetUp() override {
        ValueCommands::SetUp();
        ASSERT_FALSE(s_bus->Address().empty()) << "the private session bus did not start";
        // Slots left open by an earlier test are closed and writes are locked again, so each test
        // starts with closed slots and pokes refused.
        CloseDdeSlots();
        DDE::DisableWrites();
        // Patient, so that a busy machine fails no test; the time-out
        // tests set the default back.
        DDE::SetTimeout(kPatientTimeoutMs);
    }
    void TearDown() override {
        CloseDdeSlots();
        // Without this, a stop request left over from one test would end the waits of the next.
        platform::ClearStopRequest();
        ValueCommands::TearDown();
    }

    // Returns the engine's error log, or an empty string when nothing has been logged yet.
    std::string ErrorLog() const {
        return testsupport::FileExists(File("error.log")) ? testsupport::ReadFile(File("error.log"))
                                                          : "";
    }
    // Opens `slot` on the test object, with or without its interface.
    void OpenSlot(int slot, bool withInterface = true) {
        // Without the interface, the topic is the bare path, so item names must be found across
        // the object's interfaces.
        const std::string topic = withInterface ? kOpenTopic : "/org/vesk/DdeTest";
        ASSERT_TRUE(Run("DdeOpen(" + std::to_string(slot) + ", org.vesk.DdeTest, " + topic + ")"))
            << ErrorLog();
    }
    // Reads the slot's last DDE error code directly rather than through the macro.
    static unsigned Code(int slot) { return DdeSlot(slot)->GetLastError(); }
    // Each item read on slot 0 into %R.
    void ExpectReads(const std::vector<ReadCase>& cases) {
        for (const ReadCase& c : cases) {
            // Variables are cleared for each case so that a value from an earlier read cannot pass
            // the undefined check.
            COVEngine::ClearVariables();
            const std::string line = "DdeRead(0, \"" + c.item + "\", %R)";
            // Run gives 1 when the read stored a value and 0 when it failed.
            EXPECT_EQ(Run(line), c.value ? 1 : 0) << line << "\n" << ErrorLog();
            if (c.value) {
                EXPECT_EQ(Var("%R"), c.value) << line;
            } else {
                EXPECT_EQ(Code(0), c.code) << line;
                EXPECT_FALSE(Defined("%R")) << line << " stored a value";
            }
        }
    }

    static std::unique_ptr<DdeTestBus> s_bus;
};

// The suite's bus lives from SetUpTestSuite to TearDownTestSuite.
std::unique_ptr<DdeTestBus> DdeCommands::s_bus;

TEST_F(DdeCommands, MethodArgumentsTakeTheTypesTheMethodAsksFor) {
    OpenSlot(0);
    // The largest unsigned 64-bit value, which must pass through unchanged.
    const std::string max64 = "18446744073709551615";
    // Arguments take the method's declared types: +1 becomes 1, an integer given for a double
    // comes back as 2.0, FALSE is read in any case, and a quoted string keeps its comma and
    // parentheses. For a variant, the text picks the type: 5 fits 32 bits (i), 5000000000 does not
    // (x), and 1.5 is a double. 256 overflows the first narrow parameter, and -1 the unsigned one.
    ExpectReads({
        {"Describe(\"a, (b)\", -5, 2.5, true, " + max64 + ")",
         "a, (b)|-5|2.5|true|18446744073709551615", 0},
        {"org.vesk.DdeTest.Describe('x', +1, 2, FALSE, 0)", "x|1|2.0|false|0", 0},
        {"Narrow(255, -32768, 65535, 4294967295, -9223372036854775808, \"/a/b\")",
         "255|-32768|65535|4294967295|-9223372036854775808|/a/b", 0},
        {"Boxed(5)", "i:5", 0},
        {"Boxed(5000000000)", "x:5000000000", 0},
        {"Boxed(1.5)", "d:1.5", 0},
        {"Boxed(true)", "b:true", 0},
        {"Boxed(\"t\")", "s:t", 0},
        {"Echo(\"  blanks around \\\"quotes\\\"  \")", "blanks around \"quotes\"", 0},
        {"Shapes()", "[a, b], {k: 1}, (s, 2, true)", 0},
        // Wrong types, counts and syntax never reach the service.
        {"Narrow(256, 0, 0, 0, 0, \"/a\")", nullptr, DDE::kInvalidParameter},
        {"Narrow(0, 0, -1, 0, 0, \"/a\")", nullptr, DDE::kInvalidParameter},
        {"Echo(5)", nullptr, DDE::kInvalidParameter},
        {"Describe(\"x\", 1.5, 2, true, 0)", nullptr, DDE::kInvalidParameter},
        {"Echo(\"a\", \"b\")", nullptr, DDE::kInvalidParameter},
        {"Echo(bare)", nullptr, DDE::kInvalidParameter},
        {"Echo(\"open)", nullptr, DDE::kInvalidParameter},
        {"Echo(\"a\",)", nullptr, DDE::kInvalidParameter},
        {"9bad.Echo(\"a\")", nullptr, DDE::kInvalidParameter},
        {"Takes([])", "", 0},
        // The signature of desktop notifications.
        {"Notify(\"ov\", 0, \"\", \"Backup\", \"Done.\", [], {}, 5000)", "42", 0},
        {"Takes({ })", "", 0},
        {"Takes(\"a\")", nullptr, DDE::kInvalidParameter},
        {"Takes([\"a\"])", nullptr, DDE::kInvalidParameter},
        {"Echo([])", nullptr, DDE::kInvalidParameter},
        {"Boxed([])", nullptr, DDE::kInvalidParameter},
        // The service's own answers.
        {"NoSuchMethod()", nullptr, DDE::kNotProcessed},
        {"Refuse()", nullptr, DDE::kNotProcessed},
    });
}

TEST_F(DdeCommands, PropertiesAreReadAsText) {
    OpenSlot(0);
    // Title is stored with blanks around it but reads back without them. A dotted prefix names the
    // interface, which tells the two Title properties apart, and an empty item is refused as an
    // invalid parameter.
    ExpectReads({
        {"Title", "padded title", 0},
        {"Volume", "0.5", 0},
        {"Count", "7", 0},
        {"Enabled", "false", 0},
        {"Tags", "[one, two]", 0},
        {"org.vesk.DdeTest.Version", "1.0", 0},
        {"org.vesk.DdeTest.Second.Title", "second title", 0},
        {"NoSuchProperty", nullptr, DDE::kNotProcessed},
        {"", nullptr, DDE::kInvalidParameter},
    });
}

TEST_F(DdeCommands, WithoutATopicInterfaceAnAmbiguousPropertyNeedsItsInterface) {
    // Title exists on both interfaces, so without a topic interface the bare name is not
    // processed. Volume, found on one interface only, and a method call still work.
    OpenSlot(0, false);
    ExpectReads({
        {"Title", nullptr, DDE::kNotProcessed},
        {"org.vesk.DdeTest.Second.Title", "second title", 0},
        {"Volume", "0.5", 0},
        {"Echo(\"found\")", "found", 0},
    });
}

TEST_F(DdeCommands, AnswersAreCappedAt64KiBAndTenMegabytesFailCleanly) {
    OpenSlot(0);
    // Big(65536) answers exactly at the cap and is stored whole.
    ASSERT_TRUE(Run("DdeRead(0, \"Big(65536)\", %R)")) << ErrorLog();
    EXPECT_EQ(Var("%R").size(), ddebus::kMaxValueText);
    // One unit more, ten megabytes, or the Huge property fail with a memory error instead of being
    // cut, and the slot still answers the next call.
    ExpectReads({
        {"Big(65537)", nullptr, DDE::kMemoryError},
        {"Big(10485760)", nullptr, DDE::kMemoryError},
        {"Huge", nullptr, DDE::kMemoryError},
        {"Echo(\"still talking\")", "still talking", 0},
    });
}

TEST_F(DdeCommands, PokeSetsPropertiesOnceWritesAreAllowed) {
    OpenSlot(0);
    // Before writes are allowed, the poke fails, is logged, and the service keeps its padded
    // title.
    EXPECT_FALSE(Run("DdePoke(0, Title, \"too early\")"));
    EXPECT_EQ(Code(0), DDE::kNotProcessed);
    EXPECT_NE(ErrorLog().find("writes are locked"), std::string::npos) << ErrorLog();
    EXPECT_EQ(s_bus->Get("Title"), "  padded title  ");
    // The pokes below are expected to succeed only after this DdeCommand has run.
    ASSERT_TRUE(Run("DdeCommand(org.vesk.DdeTest, /org/vesk/DdeTest, Echo(\"unlock\"))"))
        << ErrorLog();
    EXPECT_FALSE(DDE::GetWriteStatus());
    // Each poke is followed by the property as another client sees it. There, true is seen as 1
    // and a list as its items joined by commas, and a refused poke leaves the previous value in
    // place.
    struct PokeCase {
        const char* item;
        std::string value;
        unsigned code;
        const char* seen;  // the property afterwards, through another client
    } cases[] = {
        {"Title", "set, with a comma", 0, "set, with a comma"},
        {"Volume", "0.75", 0, "0.75"},
        {"Count", "-42", 0, "-42"},
        {"Enabled", "true", 0, "1"},
        {"Count", "many", DDE::kInvalidParameter, "-42"},
        {"Count", "99999999999", DDE::kInvalidParameter, "-42"},
        {"Tags", "a", DDE::kInvalidParameter, "one,two"},
        {"Title", std::string(ddebus::kMaxValueText + 1, 'x'), DDE::kInvalidParameter,
         "set, with a comma"},
    };
    for (const PokeCase& c : cases) {
        // A quoted value with a comma in it follows its comma at once.
        const std::string line = std::string("DdePoke(0,") + c.item + ",\"" + c.value + "\")";
        // The value is cut to 20 characters in the message so that the long value does not flood
        // the output.
        EXPECT_EQ(Run(line), c.code == 0 ? 1 : 0) << c.item << " " << c.value.substr(0, 20);
        if (c.code) {
            EXPECT_EQ(Code(0), c.code) << c.item;
        }
        EXPECT_EQ(s_bus->Get(c.item), c.seen) << c.item;
    }
    // Reading back through the slot shows that the comma survived the round trip.
    ASSERT_TRUE(Run("DdeRead(0, Title, %T)"));
    EXPECT_EQ(Var("%T"), "set, with a comma");
}

TEST_F(DdeCommands, OpenFailuresGiveTheirCodeAndLogIt) {
    struct OpenCase {
        std::string application;
        std::string topic;
        unsigned code;
    } cases[] = {
        {"org.vesk.NobodyHere", "/org/vesk/DdeTest", DDE::kNoConversation},
        {"org.vesk.DdeTest", "/org/vesk/NoSuchObject", DDE::kNoConversation},
        {"org.vesk.DdeTest", "\"/org/vesk/DdeTest org.vesk.NoSuchInterface\"",
         DDE::kNoConversation},
        {"org.vesk.DdeTest", "not-a-path", DDE::kInvalidParameter},
        {"\"\"", "/org/vesk/DdeTest", DDE::kNoConversation},
    };
    // Each failed open leaves slot 1 unconnected, whether the service, object or interface is
    // missing, the topic is no object path, or the application name is empty.
    for (const OpenCase& c : cases) {
        const std::string line = "DdeOpen(1, " + c.application + ", " + c.topic + ")";
        EXPECT_FALSE(Run(line)) << line;
        EXPECT_EQ(Code(1), c.code) << line;
        EXPECT_FALSE(DdeSlot(1)->IsConnected()) << line;
    }
    // The log line carries the code in hex followed by its text.
    EXPECT_NE(ErrorLog().find("DdeOpen: 0x400a DDEML - No conversation established"),
              std::string::npos)
        << ErrorLog();
    // DdeCommand names its own service and fails when nobody owns that name.
    EXPECT_FALSE(Run("DdeCommand(org.vesk.NobodyHere, /org/vesk/DdeTest, Echo(\"x\"))"));
}

TEST_F(DdeCommands, WithoutABusTheConversationIsLockedOut) {
    {
        // The session bus address points at a socket that does not exist, and the block limits the
        // change to this one open.
        testsupport::ScopedEnv nowhere("DBUS_SESSION_BUS_ADDRESS",
                                       "unix:path=" + File("no-bus-here"));
        EXPECT_FALSE(Run("DdeOpen(2, org.vesk.DdeTest, /org/vesk/DdeTest)"));
    }
    // With no bus to reach, the code is locked out rather than no conversation.
    EXPECT_EQ(Code(2), DDE::kLockedOut);
    EXPECT_NE(ErrorLog().find("DdeOpen: 0x65 DDE - DDEML Locked out"), std::string::npos)
        << ErrorLog();
}

TEST_F(DdeCommands, ThreeSlotsEachOpenOnce) {
    // Only slots 0 to 2 exist, and an unopened slot refuses read, close and poke without storing
    // anything.
    EXPECT_FALSE(Run("DdeOpen(3, org.vesk.DdeTest, /org/vesk/DdeTest)"));
    EXPECT_FALSE(Run("DdeOpen(-1, org.vesk.DdeTest, /org/vesk/DdeTest)"));
    EXPECT_FALSE(Run("DdeRead(1, Title, %V)"));
    EXPECT_FALSE(Defined("%V"));
    EXPECT_FALSE(Run("DdeClose(1)"));
    EXPECT_FALSE(Run("DdePoke(1, Title, x)"));
    // atoi rules: a word is slot 0.
    ASSERT_TRUE(Run("DdeOpen(first, org.vesk.DdeTest, " + kOpenTopic + ")")) << ErrorLog();
    EXPECT_TRUE(DdeSlot(0)->IsConnected());
    EXPECT_FALSE(Run("DdeOpen(0, org.vesk.DdeTest, " + kOpenTopic + ")"));
    EXPECT_TRUE(DdeSlot(0)->IsConnected()) << "a refused open must not end the conversation";
    OpenSlot(1);
    // Slots can talk to different services at once; slot 2 talks to the bus daemon.
    ASSERT_TRUE(Run("DdeOpen(2, org.freedesktop.DBus, /org/freedesktop/DBus)")) << ErrorLog();
    EXPECT_TRUE(Run("DdeRead(1, Version, %C)"));
    EXPECT_EQ(Var("%C"), "1.0");
    EXPECT_TRUE(Run("DdeRead(2, Features, %F)")) << ErrorLog();
    // Closing one slot ends only its own conversation: slot 0 still reads, and slot 1 can be
    // opened again.
    EXPECT_TRUE(Run("DdeClose(1)"));
    EXPECT_FALSE(Run("DdeRead(1, Version, %C)"));
    EXPECT_TRUE(Run("DdeRead(0, Version, %V)"));
    EXPECT_EQ(Var("%V"), "1.0");
    OpenSlot(1);
}

TEST_F(DdeCommands, TheBusDaemonIsAPeerToo) {
    EXPECT_TRUE(
        Run("DdeCommand(org.freedesktop.DBus, /org/freedesktop/DBus, "
            "org.freedesktop.DBus.GetId())"))
        << ErrorLog();
    ASSERT_TRUE(
        Run("DdeOpen(0, org.freedesktop.DBus, \"/org/freedesktop/DBus org.freedesktop.DBus\")"))
        << ErrorLog();
    EXPECT_TRUE(Run("DdeRead(0, Features, %F)")) << ErrorLog();
    // Features is a list, so its text begins with a bracket.
    EXPECT_EQ(Var("%F").front(), '[');
    EXPECT_TRUE(Run(R"m(DdeRead(0, "GetNameOwner("org.vesk.DdeTest")", %O))m")) << ErrorLog();
    // rfind from position 0 is a prefix test: the owner is a unique connection name starting with
    // :1.
    EXPECT_EQ(Var("%O").rfind(":1.", 0), 0u) << Var("%O");
    EXPECT_TRUE(Run(R"m(DdeRead(0, NameHasOwner("org.vesk.Nobody"), %H))m"));
    EXPECT_EQ(Var("%H"), "false");
    // For a name nobody owns, the daemon answers with an error, which the read reports as not
    // processed.
    EXPECT_FALSE(Run(R"m(DdeRead(0, GetNameOwner("org.vesk.Nobody"), %O))m"));
    EXPECT_EQ(Code(0), DDE::kNotProcessed);
    // The same bus reached as the system bus.
    testsupport::ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", s_bus->Address());
    EXPECT_TRUE(Run("DdeOpen(1, system:org.vesk.DdeTest, " + kOpenTopic + ")")) << ErrorLog();
}

TEST_F(DdeCommands, ASilentPeerMeetsTheTimeOutOfEachTransaction) {
    OpenSlot(0);
    // The default time-out applies here, so the hanging call gives up quickly.
    DDE::SetTimeout(DDE::kDefaultTimeoutMs);
    EXPECT_FALSE(Run("DdeRead(0, \"Hang()\", %R)"));
    // A read that times out gives the data acknowledge code; a command that times out logs the
    // exec one.
    EXPECT_EQ(Code(0), DDE::kDataAckTimeout);
    EXPECT_FALSE(Run("DdeCommand(org.vesk.DdeTest, /org/vesk/DdeTest, Hang())"));
    EXPECT_NE(ErrorLog().find("DdeCommand: 0x4005 DDEML - Exec acknowledge timeout"),
              std::string::npos)
        << ErrorLog();
    // The patient time-out is restored before the slot is used again.
    DDE::SetTimeout(kPatientTimeoutMs);
    EXPECT_TRUE(Run("DdeRead(0, Count, %C)")) << "the conversation goes on after a time-out";
}

TEST_F(DdeCommands, ABusThatNeverAnswersTheHandshakeMeetsTheTimeOut) {
    // A socket that takes connections into its backlog and never speaks.
    const std::string path = File("silent-bus");
    // A listening Unix socket that never accepts: connecting succeeds through the backlog, but no
    // handshake ever comes back.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    // copy writes no terminator; the zeroed address and the size check above leave one in place.
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(silent, 1), 0);
    DDE::SetTimeout(DDE::kDefaultTimeoutMs);
    {
        testsupport::ScopedEnv nowhere("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + path);
        EXPECT_FALSE(Run("DdeOpen(2, org.vesk.DdeTest, /org/vesk/DdeTest)"));
    }
    ::close(silent);
    // A socket that connects but stays silent gives no conversation, unlike a missing socket,
    // which gives locked out. The log names the 1000 ms time-out that ran out.
    EXPECT_EQ(Code(2), DDE::kNoConversation);
    EXPECT_NE(ErrorLog().find("no answer within 1000 ms"), std::string::npos) << ErrorLog();
}

TEST_F(DdeCommands, AStopRequestEndsTheWait) {
    OpenSlot(0);
    // Ten minutes, so that only the stop request can end the hanging read within the test.
    constexpr int kLongTimeoutMs = 10 * 60 * 1000;
    DDE::SetTimeout(kLongTimeoutMs);
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The stop is sent from another thread 100 ms in, while the read is waiting.
        platform::RequestStop();
    });
    EXPECT_FALSE(Run("DdeRead(0, \"Hang()\", %R)"));
    stopper.join();
    // A stopped wait reports not processed and logs that it stopped; TearDown clears the request
    // afterwards.
    EXPECT_EQ(Code(0), DDE::kNotProcessed);
    EXPECT_NE(ErrorLog().find("stopped"), std::string::npos) << ErrorLog();
}

TEST_F(DdeCommands, APeerThatVanishesMidCallIsAServerThatDied) {
    OpenSlot(0);
    EXPECT_FALSE(Run("DdeRead(0, \"Vanish()\", %R)"));
    // A peer that leaves the bus while a call is pending gives server died.
    EXPECT_EQ(Code(0), DDE::kServerDied);
    EXPECT_NE(ErrorLog().find("0x400e DDEML - Server died"), std::string::npos) << ErrorLog();
    // Wake must succeed so that later tests in the suite have the service again.
    ASSERT_TRUE(s_bus->Wake());
}

TEST_F(DdeCommands, AScriptSendsItsNonBlankLines) {
    // The service counts its calls, so the count taken beforehand shows how many script lines
    // reached it.
    const std::string before = s_bus->Get("CallCount");
    // A line in the wrong type and one over the size cap fail alone.
    const std::string tooLong = "Echo(\"" + std::string(ddebus::kMaxValueText, 'x') + "\")";
    // The CRLF ending, the empty lines and the blank-only line are skipped. Calls sit on the
    // first, fourth, sixth and seventh lines, and only the first two of those are sent.
    testsupport::WriteFile(File("script.txt"),
                           "Echo(\"one\")\r\n\n   \nDescribe(\"two\", 2, 2, "
                           "true, 2)\n\nEcho(5)\n" +
                               tooLong + "\n");
    EXPECT_TRUE(
        Run("DdeScript(org.vesk.DdeTest, " + kOpenTopic + ", " + Quoted("script.txt") + ")"))
        << ErrorLog();
    // Echo("one") and Describe reach the service, which makes two calls.
    EXPECT_EQ(std::stoul(s_bus->Get("CallCount")), std::stoul(before) + 2);
    EXPECT_EQ(s_bus->Get("LastCall"), "Describe(two|2|2.0|true|2)");
    // Each failed line is logged with its number in the script and the reason, and the script goes
    // on past it.
    EXPECT_NE(ErrorLog().find("line 6 of " + File("script.txt") +
                              ": 0x4006 DDEML - Invalid init parameter (Echo argument 1"),
              std::string::npos)
        << ErrorLog();
    EXPECT_NE(ErrorLog().find("line 7 of " + File("script.txt") +
                              ": 0x4006 DDEML - Invalid init parameter (the call is longer"),
              std::string::npos);
    // A missing script file, or a service that nobody owns, fails the whole command.
    EXPECT_FALSE(
        Run("DdeScript(org.vesk.DdeTest, " + kOpenTopic + ", " + Quoted("missing.txt") + ")"));
    EXPECT_FALSE(
        Run("DdeScript(org.vesk.NobodyHere, /org/vesk/DdeTest, " + Quoted("script.txt") + ")"));
}

}  // namespace
