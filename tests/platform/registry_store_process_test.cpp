// What several processes do to one settings file at the same moment.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

#include "platform/registry_store.h"
#include "platform/registry_text.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace platform::registry;
using namespace platform;

namespace {

// m_dir is declared before m_env, so the directory exists before XDG_CONFIG_HOME is pointed at it.
// In reverse order, the variable is restored before the directory goes away.
class RegistryStoreProcesses : public ::testing::Test {
  protected:
    RegistryStoreProcesses() : m_env("XDG_CONFIG_HOME", m_dir.Path()) {}

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_env;
};

// Runs in a forked child and returns its exit status: 0 when every SetValue succeeded, and 1 at
// the first failure, without writing the rest.
int WriteMany(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i)
        if (SetValue(Hive::CurrentUser, "Shared", prefix + std::to_string(i),
                     Value::DWord(static_cast<std::uint32_t>(i))) != kErrorSuccess)
            return 1;
    return 0;
}

}  // namespace

// Three children each write 150 distinct values to the same key at once. All 450 must be present
// afterwards, so no writer's update overwrote another's.
TEST_F(RegistryStoreProcesses, ConcurrentWritersLoseNothing) {
    constexpr int kWriters = 3;
    constexpr int kValuesEach = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w)
        children.push_back(testsupport::ForkChild(
            [w] { return WriteMany("w" + std::to_string(w) + "-", kValuesEach); }));
    for (pid_t child : children) ASSERT_EQ(testsupport::WaitChild(child), 0);

    std::vector<NamedValue> values;
    ASSERT_EQ(ListValues(Hive::CurrentUser, "Shared", values), kErrorSuccess);
    EXPECT_EQ(values.size(), static_cast<size_t>(kWriters * kValuesEach));
    for (int w = 0; w < kWriters; ++w) {
        // A step of 37 spot-checks i = 0, 37, 74, 111 and 148 for each writer rather than all 150.
        for (int i = 0; i < kValuesEach; i += 37) {
            Value value;
            ASSERT_EQ(QueryValue(Hive::CurrentUser, "Shared",
                                 "w" + std::to_string(w) + "-" + std::to_string(i), value),
                      kErrorSuccess);
            EXPECT_EQ(value, Value::DWord(static_cast<std::uint32_t>(i)));
        }
    }
}

TEST_F(RegistryStoreProcesses, AWriterKilledMidWriteLeavesAWholeFile) {
    // Big values make each write long enough to be caught in the middle.
    const std::string big(200000, 'x');
    ASSERT_EQ(SetValue(Hive::CurrentUser, "Kill", "first", Value::String("kept")), kErrorSuccess);
    // The fixed seed makes the sleeps, 5 to 44 ms, the same on every run, so a failing round can
    // be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        pid_t child = testsupport::ForkChild([&] {
            for (std::uint32_t i = 0; i < 100000; ++i)
                SetValue(Hive::CurrentUser, "Kill", "big", Value::String(big + std::to_string(i)));
            return 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
        ::kill(child, SIGKILL);
        testsupport::WaitChild(child);

        // After each kill the settings file must still parse, and the value written before all the
        // rounds must be intact. A torn or partial write would fail one of these checks.
        HiveData data;
        const ParseOutcome outcome = ParseHiveText(
            testsupport::ReadFile(HiveFilePath(Hive::CurrentUser)), Hive::CurrentUser, data);
        ASSERT_TRUE(outcome.ok) << "round " << round << ": " << outcome.reason;
        ASSERT_NE(data.Find("Kill"), nullptr);
        EXPECT_EQ(data.Find("Kill")->FindValue("first")->value, Value::String("kept"));
    }
    // The lock a killed writer held is free again.
    EXPECT_EQ(SetValue(Hive::CurrentUser, "Kill", "after", Value::DWord(1)), kErrorSuccess);
}
