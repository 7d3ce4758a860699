// The application trigger on real probe windows under the test X server:
// which windows its name finds, the edge rule across a window's life, a
// program that stops answering, and its stored record.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <string>

#include "common/profile.h"
#include "common/window_lookup.h"
#include "harness/x11_test_display.h"
#include "scheduler/archive/archive.h"
#include "scheduler/triggers/application_trigger.h"
#include "support/isolated_settings.h"

namespace {

using testsupport::ProbeWindow;

class ApplicationTriggerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::UseTestDisplay());
        WriteProfileString("System", "ErrorLog", m_settings.Dir().File("error.log"));
    }
    static std::unique_ptr<ProbeWindow> Open(const std::string& title) {
        auto probe = std::make_unique<ProbeWindow>(title);
        EXPECT_TRUE(probe->WaitForLine("ready"));
        testsupport::WaitForWindow(title);
        return probe;
    }
    static void Close(std::unique_ptr<ProbeWindow>& probe, const std::string& title) {
        probe.reset();
        EXPECT_TRUE(
            testsupport::WaitUntil([&] { return FindWindowByExactTitle(title) == kNoWindow; }));
    }
    static CApplicationTrigger Make(const std::string& name, std::int32_t operation,
                                    bool wildcards = false) {
        CApplicationTrigger trigger;
        trigger.SetApplicationName(name);
        trigger.SetOperation(operation);
        trigger.SetAllowWildcards(wildcards ? 1 : 0);
        return trigger;
    }

    testsupport::IsolatedSettings m_settings;
};

TEST_F(ApplicationTriggerTest, TheNameFindsTheWindowExactlyOrAsAPattern) {
    auto probe = Open("Probe Trigger Window");
    struct Case {
        const char* name;
        bool wildcards;
        std::int32_t operation;
        bool holds;
    };
    const Case cases[] = {
        {"Probe Trigger Window", false, CApplicationTrigger::opRunning, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opNotRunning, false},
        {"Probe Trigger Window", true, CApplicationTrigger::opRunning, true},
        {"^Probe Trigger", true, CApplicationTrigger::opRunning, true},
        {"^Probe Trigger", true, CApplicationTrigger::opNotRunning, false},
        // Without wildcards a pattern is only a title, and finds nothing.
        {"^Probe Trigger", false, CApplicationTrigger::opRunning, false},
        {"^Probe Trigger", false, CApplicationTrigger::opNotRunning, true},
        {"Probe Trigger", false, CApplicationTrigger::opRunning, false},
        {"^Nothing Like It", true, CApplicationTrigger::opNotRunning, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opResponding, true},
        {"Probe Trigger Window", false, CApplicationTrigger::opNotResponding, false},
        {"No Such Window", false, CApplicationTrigger::opResponding, false},
        {"No Such Window", false, CApplicationTrigger::opNotResponding, false},
        // An empty name never holds, not even for "not running".
        {"", false, CApplicationTrigger::opNotRunning, false},
        {"", true, CApplicationTrigger::opRunning, false},
        {"Probe Trigger Window", false, 7, false},
    };
    for (const Case& c : cases) {
        const CApplicationTrigger trigger = Make(c.name, c.operation, c.wildcards);
        EXPECT_EQ(trigger.Condition(), c.holds)
            << '"' << c.name << "\" wildcards " << c.wildcards << " operation " << c.operation;
    }
}

TEST_F(ApplicationTriggerTest, NotRunningFiresWhenAbsentAndAgainAfterTheWindowCameAndWent) {
    const std::string title = "Probe Coming And Going";
    CApplicationTrigger trigger = Make(title, CApplicationTrigger::opNotRunning);
    EXPECT_TRUE(trigger.CheckTrigger()) << "absent at the first check";
    EXPECT_FALSE(trigger.CheckTrigger()) << "still absent";
    auto probe = Open(title);
    EXPECT_FALSE(trigger.CheckTrigger()) << "present";
    Close(probe, title);
    EXPECT_TRUE(trigger.CheckTrigger()) << "gone again";
    EXPECT_FALSE(trigger.CheckTrigger()) << "still gone";
}

TEST_F(ApplicationTriggerTest, RunningFiresOncePerAppearance) {
    const std::string title = "Probe Appearing";
    CApplicationTrigger trigger = Make(title, CApplicationTrigger::opRunning);
    EXPECT_FALSE(trigger.CheckTrigger());
    auto probe = Open(title);
    EXPECT_TRUE(trigger.CheckTrigger());
    EXPECT_FALSE(trigger.CheckTrigger());
    trigger.Reset();
    EXPECT_TRUE(trigger.CheckTrigger()) << "a reset trigger fires on a condition that holds";
    Close(probe, title);
    EXPECT_FALSE(trigger.CheckTrigger());
    probe = Open(title);
    EXPECT_TRUE(trigger.CheckTrigger());
}

TEST_F(ApplicationTriggerTest, AStoppedProgramIsNotRespondingUntilItGoesOn) {
    const std::string title = "Probe Going Quiet";
    auto probe = Open(title);
    CApplicationTrigger silent = Make(title, CApplicationTrigger::opNotResponding);
    CApplicationTrigger answering = Make(title, CApplicationTrigger::opResponding);
    EXPECT_FALSE(silent.CheckTrigger());
    EXPECT_TRUE(answering.CheckTrigger());
    ASSERT_EQ(kill(probe->Pid(), SIGSTOP), 0);
    const bool silentFired = silent.CheckTrigger();
    const bool answeringFired = answering.CheckTrigger();
    ASSERT_EQ(kill(probe->Pid(), SIGCONT), 0);
    EXPECT_TRUE(silentFired);
    EXPECT_FALSE(answeringFired);
    EXPECT_FALSE(silent.CheckTrigger());
    EXPECT_TRUE(answering.CheckTrigger()) << "answers again after it went on";
}

TEST(ApplicationTriggerLayout, RoundTripsAndReadsTheRecordWithoutWildcards) {
    CApplicationTrigger trigger;
    trigger.SetApplicationName("Untitled - Editor");
    trigger.SetOperation(CApplicationTrigger::opNotResponding);
    trigger.SetAllowWildcards(1);
    const std::string bytes = WriteArchiveObject(trigger);
    std::string error;
    std::unique_ptr<CObject> read =
        ReadArchiveObject(bytes, CBaseTrigger::classCBaseTrigger, error);
    ASSERT_NE(read, nullptr) << error;
    const auto& back = static_cast<const CApplicationTrigger&>(*read);
    EXPECT_EQ(back.GetApplicationName(), "Untitled - Editor");
    EXPECT_EQ(back.GetOperation(), CApplicationTrigger::opNotResponding);
    EXPECT_EQ(back.IsAllowWildcards(), 1);
    EXPECT_EQ(back.GetFrequencyAsString(), "Application");
    EXPECT_EQ(back.GetNextRunTimeAsString(), "Application not responding");
    EXPECT_EQ(back.GetCheckInterval(), COleDateTimeSpan(0, 0, 0, 30));

    // The older record: schema 1 in the class record, no AllowWildcards at
    // the end.
    const std::string name = "CApplicationTrigger";
    const std::size_t record = bytes.find(name);
    ASSERT_NE(record, std::string::npos);
    std::string older = bytes.substr(0, bytes.size() - 4);
    older[record - 4] = '\x01';
    read = ReadArchiveObject(older, CBaseTrigger::classCBaseTrigger, error);
    ASSERT_NE(read, nullptr) << error;
    const auto& old = static_cast<const CApplicationTrigger&>(*read);
    EXPECT_EQ(old.GetApplicationName(), "Untitled - Editor");
    EXPECT_EQ(old.GetOperation(), CApplicationTrigger::opNotResponding);
    EXPECT_EQ(old.IsAllowWildcards(), 0);
}

}  // namespace
