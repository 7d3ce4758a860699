// Dial-up against NetworkManager's stand-in (python3-dbusmock) on a private
// system bus: which profile is activated, what is deactivated, and the
// state; and the clear failures without NetworkManager or without a bus.
#include "common/internet_dial.h"

#include <gtest/gtest.h>

#include "support/system_bus_mock.h"
#include "support/temp_dir.h"

namespace {

using testsupport::SystemBusMock;

constexpr const char* kFirstActive = "/org/freedesktop/NetworkManager/ActiveConnection/0";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct NetworkManagerTest : ::testing::Test {
    void SetUp() override {
        ASSERT_FALSE(bus.Address().empty()) << "the private bus did not start";
    }
    SystemBusMock bus{true};
};

}  // namespace

TEST_F(NetworkManagerTest, DialsTheNamedProfileAndHangsUpWhatItDialled) {
    const std::string office = bus.AddNetworkConnection("office", false);
    const std::string home = bus.AddNetworkConnection("home", false);
    ASSERT_FALSE(home.empty());

    const DialResult dialled = SafeInternetDialup("home");
    ASSERT_TRUE(dialled.ok) << dialled.problem;
    // Each activation is logged as the profile's path followed by "/" twice, one for each of the
    // call's other two object arguments.
    EXPECT_EQ(bus.NetworkManagerCalls("ActivateConnection"), home + " / /\n");

    const DialResult unknown = SafeInternetDialup("nowhere");
    EXPECT_FALSE(unknown.ok);
    // An unknown profile name fails with ENOENT and names the profile in the message.
    EXPECT_EQ(unknown.code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(Contains(unknown.problem, "no connection named \"nowhere\"")) << unknown.problem;

    const DialResult hungUp = SafeInternetHangup();
    ASSERT_TRUE(hungUp.ok) << hungUp.problem;
    // The hang-up deactivates the connection that this process's own dial activated.
    EXPECT_EQ(bus.NetworkManagerCalls("DeactivateConnection"), std::string(kFirstActive) + "\n");
}

// With only a manual profile, a null name dials that profile. Once an automatic profile exists,
// both null and an empty name dial the automatic one.
TEST_F(NetworkManagerTest, DefaultIsTheFirstAutomaticProfileElseTheFirst) {
    const std::string manual = bus.AddNetworkConnection("manual", false);
    ASSERT_FALSE(manual.empty());
    ASSERT_TRUE(SafeInternetDialup(nullptr).ok);
    EXPECT_EQ(bus.NetworkManagerCalls("ActivateConnection"), manual + " / /\n");

    const std::string automatic = bus.AddNetworkConnection("automatic", true);
    ASSERT_TRUE(SafeInternetDialup(nullptr).ok);
    ASSERT_TRUE(SafeInternetDialup("").ok);
    EXPECT_EQ(bus.NetworkManagerCalls("ActivateConnection"),
              manual + " / /\n" + automatic + " / /\n" + automatic + " / /\n");
}

TEST_F(NetworkManagerTest, ActivationsThatFailAreFailedDials) {
    bus.AddNetworkConnection("modem", false);
    // A failed activation gives ENETUNREACH. A refused one gives a nonzero code and passes the bus
    // error's name and text into the message.
    ASSERT_TRUE(bus.FailActivation());
    const DialResult failed = SafeInternetDialup("modem");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.code, static_cast<std::uint32_t>(ENETUNREACH));
    EXPECT_TRUE(Contains(failed.problem, "\"modem\" did not come up")) << failed.problem;

    ASSERT_TRUE(bus.RefuseActivation());
    const DialResult refused = SafeInternetDialup("modem");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.code, 0u);
    EXPECT_TRUE(Contains(refused.problem, "AccessDenied: refused by the test")) << refused.problem;
}

TEST_F(NetworkManagerTest, WithoutProfilesThereIsNothingToDial) {
    const DialResult result = SafeInternetDialup(nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, static_cast<std::uint32_t>(ENOENT));
    EXPECT_TRUE(Contains(result.problem, "no connection to dial")) << result.problem;
}

// The first hang-up fails because no primary connection is set, and setting it to "/" reports that
// none is active. After a dial and its hang-up, a further hang-up ends the primary connection
// instead, so the same path is deactivated twice.
TEST_F(NetworkManagerTest, HangupWithoutADialEndsThePrimaryConnection) {
    // The stand-in has no primary connection at first.
    EXPECT_FALSE(SafeInternetHangup().ok);
    ASSERT_TRUE(bus.SetNetworkManagerProperty("PrimaryConnection", 'o', "/"));
    const DialResult none = SafeInternetHangup();
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(Contains(none.problem, "no connection is active")) << none.problem;

    bus.AddNetworkConnection("wired", false);
    ASSERT_TRUE(SafeInternetDialup("wired").ok);
    ASSERT_TRUE(SafeInternetHangup().ok);
    ASSERT_TRUE(bus.SetNetworkManagerProperty("PrimaryConnection", 'o', kFirstActive));
    // This process's own dial was hung up already: now the primary one goes.
    ASSERT_TRUE(SafeInternetHangup().ok);
    EXPECT_EQ(bus.NetworkManagerCalls("DeactivateConnection"),
              std::string(kFirstActive) + "\n" + kFirstActive + "\n");
}

TEST_F(NetworkManagerTest, ConnectedOnlyWhenTheStateSaysInternet) {
    const struct {
        const char* state;
        bool connected;
    } cases[] = {{"70", true}, {"60", false}, {"50", false}, {"20", false}, {"10", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(bus.SetNetworkManagerProperty("State", 'u', c.state));
        const DialResult result = SafeInternetIsConnected();
        EXPECT_EQ(result.ok, c.connected) << c.state;
        EXPECT_EQ(result.problem, "") << c.state;
    }
}

TEST(NetworkManagerMissing, EveryCallIsAClearFailure) {
    SystemBusMock bus;  // logind and systemd only
    ASSERT_FALSE(bus.Address().empty());
    for (const DialResult& result :
         {SafeInternetDialup("home"), SafeInternetHangup(), SafeInternetIsConnected()}) {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.code, 0u);
        EXPECT_TRUE(Contains(result.problem, "NetworkManager is not running")) << result.problem;
    }
}

TEST(NetworkManagerMissing, NoSystemBusIsAClearFailure) {
    testsupport::TempDir dir;
    // Points the system bus address at a socket path that does not exist, so there is no bus to
    // connect to.
    testsupport::ScopedEnv address("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + dir.File("no-bus"));
    for (const DialResult& result :
         {SafeInternetDialup(nullptr), SafeInternetHangup(), SafeInternetIsConnected()}) {
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.code, 0u);
        EXPECT_TRUE(Contains(result.problem, "NetworkManager cannot be reached")) << result.problem;
    }
}
