// The scheduler's settings in the settings store, jobs of the system's
// scheduler, and actions on the clipboard.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/registry_store.h"
#include "scheduler/actions/action_clipboard.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/base_settings.h"
#include "scheduler/tasks/scheduled_task.h"
#include "scheduler/tasks/task.h"
#include "support/isolated_settings.h"

namespace store = platform::registry;

namespace {

TEST(BaseSettings, ReadsAndWritesTypedValuesUnderTheApplicationKey) {
    testsupport::IsolatedSettings settings;
    CBaseSettings base("Tidewatch");
    EXPECT_EQ(base.GetDefaultRegistryKey(), "Software\\Halvernworks\\Tidewatch");
    EXPECT_EQ(base.RemoteComputerName(), "");

    const std::uint32_t port = 19111;
    ASSERT_EQ(base.SetRegistry("Port", 4, &port, sizeof port), 1);
    ASSERT_EQ(base.SetRegistry("Schedule", 1, "/home/me/main.tdw", 18,
                               "Software\\Halvernworks\\Tidewatch\\Files"),
              1);

    std::uint32_t readPort = 0;
    std::uint32_t size = sizeof readPort;
    ASSERT_EQ(base.GetRegistry("Port", 4, &readPort, size), 1);
    EXPECT_EQ(readPort, 19111u);

    char text[64] = {};
    size = sizeof text;
    ASSERT_EQ(
        base.GetRegistry("Schedule", 1, text, size, "Software\\Halvernworks\\Tidewatch\\Files"), 1);
    EXPECT_STREQ(text, "/home/me/main.tdw");
    EXPECT_EQ(size, 18u);

    // Wrong type, too small a buffer, missing value.
    size = sizeof text;
    EXPECT_EQ(base.GetRegistry("Port", 1, text, size), 0);
    char small[4];
    size = sizeof small;
    EXPECT_EQ(
        base.GetRegistry("Schedule", 1, small, size, "Software\\Halvernworks\\Tidewatch\\Files"),
        0);
    EXPECT_EQ(size, 18u);
    size = sizeof text;
    EXPECT_EQ(base.GetRegistry("Missing", 1, text, size), 0);

    // Written to the machine hive of the store, where other programs see it.
    store::Value value;
    ASSERT_EQ(store::QueryValue(store::Hive::LocalMachine, "Software\\Halvernworks\\Tidewatch",
                                "Port", value),
              platform::kErrorSuccess);
    EXPECT_EQ(value, store::Value::DWord(19111));
}

TEST(BaseSettings, ARemoteComputerIsReportedAsUnreachable) {
    testsupport::IsolatedSettings settings;
    ASSERT_EQ(store::SetValue(store::Hive::LocalMachine, "Software\\Halvernworks\\Tidewatch",
                              "Tidewatch", store::Value::String("server7")),
              platform::kErrorSuccess);
    CBaseSettings base("Tidewatch");
    EXPECT_EQ(base.RemoteComputerName(), "server7");
    const std::uint32_t one = 1;
    EXPECT_EQ(base.SetRegistry("Port", 4, &one, sizeof one), 0);
    EXPECT_EQ(base.GetLastResult(), platform::kErrorNotSupported);

    // A name that is not text, or too long, is ignored.
    ASSERT_EQ(store::SetValue(store::Hive::LocalMachine, "Software\\Halvernworks\\Tidewatch",
                              "Tidewatch", store::Value::String(std::string(120, 'x'))),
              platform::kErrorSuccess);
    EXPECT_EQ(CBaseSettings("Tidewatch").RemoteComputerName(), "");
}

TEST(ScheduledTask, UnitFilesDescribeTheJob) {
    CScheduledTask job;
    job.SetProgram("/usr/bin/ov");
    job.SetParameters("/r \"/home/me/100% done.ov\"");
    job.SetStartingDir("/home/me");
    job.SetComment("Weekly report");
    job.SetStartDateTime(COleDateTime(2026, 12, 14, 7, 30, 0));
    job.SetEndDate(COleDateTime(2027, 3, 31, 12, 0, 0));
    struct Case {
        ETaskFrequency frequency;
        const char* calendar;
    } cases[] = {{freqOnce, "OnCalendar=2026-12-14 07:30:00\n"},
                 {freqDaily, "OnCalendar=*-*-* 07:30:00\n"},
                 {freqWeekly, "OnCalendar=Mon *-*-* 07:30:00\n"},
                 {freqMonthly, "OnCalendar=*-*-14 07:30:00\n"}};
    for (const Case& c : cases) {
        job.SetFrequency(c.frequency);
        const std::string timer = job.BuildTimerUnit("report job");
        EXPECT_NE(timer.find(c.calendar), std::string::npos) << timer;
        EXPECT_NE(timer.find("Unit=orvandel-report\\x20job.service\n"), std::string::npos) << timer;
    }
    const std::string service = job.BuildServiceUnit("report job");
    EXPECT_NE(service.find("ExecStart=\"/usr/bin/ov\" /r \"/home/me/100%% done.ov\"\n"),
              std::string::npos)
        << service;
    EXPECT_NE(service.find("WorkingDirectory=\"/home/me\"\n"), std::string::npos) << service;
    EXPECT_NE(service.find("-le 20270331'"), std::string::npos) << service;
    EXPECT_NE(service.find("Description=Weekly report\n"), std::string::npos);
}

TEST(ScheduledTask, SavingNeedsANameAProgramAndARunningSystemd) {
    testsupport::IsolatedSettings settings;
    CScheduledTask job;
    EXPECT_EQ(job.SaveTask("job", false), kScheduledTaskInvalidArgument);
    job.SetProgram("/bin/true");
    EXPECT_EQ(job.SaveTask("", false), kScheduledTaskInvalidArgument);
    EXPECT_EQ(CScheduledTask::DeleteTask(""), kScheduledTaskInvalidArgument);
    if (CScheduledTask::IsServiceAvailable()) GTEST_SKIP() << "this machine runs systemd";
    EXPECT_EQ(job.SaveTask("job", false), kScheduledTaskNoService);
    EXPECT_FALSE(testsupport::FileExists(CScheduledTask::UnitDirectory() + "/orvandel-job.timer"));
    EXPECT_EQ(CScheduledTask::DeleteTask("job"), kScheduledTaskNoService);
}

// The display's clipboard stands behind the same interface.
class ClipboardDouble : public CClipboardBackend {
  public:
    bool SetData(const std::string& format, const std::string& bytes) override {
        m_format = format;
        m_bytes = bytes;
        return true;
    }
    bool GetData(const std::string& format, std::string& bytes) override {
        if (format != m_format) return false;
        bytes = m_bytes;
        return true;
    }
    std::string m_format;
    std::string m_bytes;
};

TEST(ActionClipboard, CopiesAndPastesTheArchiveBytesOfAnAction) {
    testsupport::IsolatedSettings settings;
    CTask task;
    COrvandelMacro macro;
    macro.SetCommandLine("/home/me/a b.ov");
    EXPECT_FALSE(CopyActionToClipboard(macro));  // no clipboard installed

    ClipboardDouble clipboard;
    SetClipboardBackend(&clipboard);
    ASSERT_TRUE(CopyActionToClipboard(macro));
    EXPECT_EQ(clipboard.m_format, "CF_QT_ACTION");
    EXPECT_EQ(clipboard.m_bytes, WriteArchiveObject(macro));
    ASSERT_TRUE(PasteActionFromClipboard(task));
    ASSERT_TRUE(PasteActionFromClipboard(task));
    ASSERT_EQ(task.GetActions().size(), 2u);
    EXPECT_EQ(task.GetActions()[1]->GetDescription(), "Run the Orvandel macro /home/me/a b.ov");
    EXPECT_EQ(task.GetActions()[1]->GetTask(), &task);

    clipboard.m_bytes = WriteArchiveObject(task);  // a task is not an action
    EXPECT_FALSE(PasteActionFromClipboard(task));
    clipboard.m_bytes = "\xff\xff";
    EXPECT_FALSE(PasteActionFromClipboard(task));
    EXPECT_EQ(task.GetActions().size(), 2u);
    SetClipboardBackend(nullptr);
}

}  // namespace
