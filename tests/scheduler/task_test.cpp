// CTask: stored fields, schema versions, copies, texts and translations.
#include "scheduler/tasks/task.h"

#include <gtest/gtest.h>

#include "common/profile.h"
#include "platform/paths.h"
#include "schedule_fixture.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/tasks/scheduler.h"
#include "scheduler/triggers/clock.h"
#include "scheduler/triggers/schedule_triggers.h"
#include "support/isolated_settings.h"

namespace {

// Reads a record that must hold a CTask. EXPECT_NE logs the reader's error text but does not stop
// the test, so a failed read returns an empty pointer and each caller must ASSERT on it before
// use.
std::unique_ptr<CTask> ReadTask(const std::string& bytes) {
    std::string error;
    std::unique_ptr<CObject> object = ReadArchiveObject(bytes, CTask::classCTask, error);
    EXPECT_NE(object, nullptr) << error;
    return std::unique_ptr<CTask>(static_cast<CTask*>(object.release()));
}

// Round-trips a fully populated sample task. The task's fields, its actions and its interval
// trigger must all come back.
TEST(Task, KeepsEveryStoredFieldThroughTheArchive) {
    const std::unique_ptr<CTask> task = testsupport::MakeSampleTask();
    task->SetID(7);
    const std::string bytes = WriteArchiveObject(*task);
    const std::unique_ptr<CTask> read = ReadTask(bytes);
    ASSERT_NE(read, nullptr);
    // Writing the read task again must give identical bytes, so no stored field is dropped,
    // reordered or changed by the read.
    EXPECT_EQ(WriteArchiveObject(*read), bytes);
    EXPECT_EQ(read->GetID(), 7);
    EXPECT_EQ(read->GetDescription(), "Nightly backup");
    EXPECT_EQ(read->IsEnabled(), 0);
    EXPECT_EQ(read->IsIncludedInMenu(), 0);
    EXPECT_EQ(read->IsCreateDesktop(), 1);
    EXPECT_EQ(read->GetModifiers(), CTask::kModControl | CTask::kModAlt);
    EXPECT_EQ(read->GetLastRuntime(), COleDateTime(2026, 12, 11, 22, 15, 30));
    EXPECT_EQ(read->GetIconFileName(), "/usr/share/icons/backup.png");
    EXPECT_EQ(read->GetIconIndex(), 3u);
    EXPECT_EQ(read->GetTranslationStrings().at("%PASSWORD%"), "s3cret");
    ASSERT_EQ(read->GetActions().size(), 3u);
    EXPECT_EQ(read->GetActions()[1]->GetTypeAsString(), "DOS Command");
    EXPECT_EQ(read->GetActions()[0]->IsSuspend(), 1);
    // Reading must point each action and the trigger back at the new task that owns them, not
    // leave that link empty.
    EXPECT_EQ(read->GetActions()[0]->GetTask(), read.get());
    auto* interval = dynamic_cast<CInterval*>(read->GetTrigger());
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->GetTask(), read.get());
    EXPECT_EQ(interval->GetMinutes(), 30);
    EXPECT_EQ(interval->GetRandomMax(), 50);
    EXPECT_EQ(interval->GetWeekDay(0), 0);
    EXPECT_EQ(interval->GetEndTime(), COleDateTime(1990, 4, 1, 6, 0, 0));
}

// A task written by an older version: the class record names the older
// schema and the later fields are absent.
std::string OlderTaskBytes(std::uint16_t schema, const CTask& task) {
    // Writes the current layout first. The trailing fields that an older schema lacks are then cut
    // off the end.
    std::string bytes = WriteArchiveObject(task);
    // FFFF, schema, length, "CTask": the schema word sits at offset 2.
    bytes[2] = static_cast<char>(schema);
    // The later fields close the record: icon index and name (schema 4),
    // translation strings (schema 3).
    CArchive tail;
    // The tail archive serializes the same trailing values only to learn how many bytes they take;
    // its contents are never used.
    std::map<std::string, std::string> map = task.GetTranslationStrings();
    std::uint32_t index = task.GetIconIndex();
    std::string icon = task.GetIconFileName();
    // Schema 2 lacks both the translation map and the icon fields. Schema 3 lacks only the icon
    // fields. Because these fields close the record, only their total size matters here, not their
    // order.
    if (schema < 3) tail.StringMap(map);
    if (schema < 4) {
        tail.UInt(index);
        tail.String(icon);
    }
    // Cutting exactly that many bytes leaves a record that ends where the older schema ended.
    bytes.resize(bytes.size() - tail.Bytes().size());
    return bytes;
}

// Schema 2 and schema 3 already store CreateDesktop, so it reads back as 1 in both. Only schema 3
// keeps the sample's two translations. Neither keeps the icon name, which defaults to empty.
TEST(Task, ReadsOlderSchemasWithLaterFieldsAtTheirDefaults) {
    const std::unique_ptr<CTask> task = testsupport::MakeSampleTask();
    struct Case {
        std::uint16_t schema;
        int createDesktop;
        std::size_t translations;
        const char* icon;
    } cases[] = {{2, 1, 0, ""}, {3, 1, 2, ""}};
    for (const Case& c : cases) {
        const std::unique_ptr<CTask> read = ReadTask(OlderTaskBytes(c.schema, *task));
        ASSERT_NE(read, nullptr) << c.schema;
        EXPECT_EQ(read->IsCreateDesktop(), c.createDesktop) << c.schema;
        EXPECT_EQ(read->GetTranslationStrings().size(), c.translations) << c.schema;
        EXPECT_EQ(read->GetIconFileName(), c.icon) << c.schema;
        EXPECT_EQ(read->GetDescription(), "Nightly backup");
        EXPECT_EQ(read->GetActions().size(), 3u);
    }
    // Schema 1 has no CreateDesktop either.
    std::string schema1 = OlderTaskBytes(2, *task);
    // Starts from the schema-2 bytes and relabels them as schema 1.
    schema1[2] = 1;
    // Also drops the last 4 bytes, which this test takes to be the CreateDesktop value. With it
    // gone, the reader must default it to 0.
    schema1.resize(schema1.size() - 4);
    const std::unique_ptr<CTask> read = ReadTask(schema1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->IsCreateDesktop(), 0);
}

// Sets run-time state on the source task first, to show that a clone does not carry it over.
TEST(Task, CopiesOwnTheirTriggerAndActions) {
    const std::unique_ptr<CTask> task = testsupport::MakeSampleTask();
    task->SetLastActionResult(5);
    task->SetRequestRetry(1);
    // The clone gets its own trigger and actions, each pointing at the clone rather than at the
    // source.
    const std::unique_ptr<CTask> copy = task->Clone();
    EXPECT_NE(copy->GetTrigger(), task->GetTrigger());
    EXPECT_EQ(copy->GetTrigger()->GetTask(), copy.get());
    EXPECT_EQ(copy->GetActions()[2]->GetTask(), copy.get());
    // The archives match even though the result and retry flags differ, so those flags are not
    // part of the stored record.
    EXPECT_EQ(WriteArchiveObject(*copy), WriteArchiveObject(*task));
    EXPECT_EQ(copy->GetLastActionResult(), 0u);
    EXPECT_EQ(copy->IsRequestRetry(), 0);

    CTask assigned;
    assigned = *task;
    EXPECT_EQ(WriteArchiveObject(assigned), WriteArchiveObject(*task));

    // The caller keeps what it passed.
    CDosCommand command;
    // AddAction keeps its own copy of the action. Changing the local command afterwards leaves the
    // stored command line empty.
    assigned.AddAction(command);
    command.SetCommandLine("changed");
    EXPECT_EQ(static_cast<CRunProgram&>(*assigned.GetActions().back()).GetCommandLine(), "");
    const std::size_t count = assigned.GetActions().size();
    // An index equal to the action count is out of range and removes nothing.
    assigned.DeleteAction(count);
    EXPECT_EQ(assigned.GetActions().size(), count);
    assigned.DeleteAction(0);
    EXPECT_EQ(assigned.GetActions().size(), count - 1);
    assigned.SetTrigger(nullptr);
    EXPECT_EQ(assigned.GetTrigger(), nullptr);

    // Tasks sort by description, ordinal comparison.
    CTask upper;
    upper.SetDescription("Zulu");
    CTask lower;
    lower.SetDescription("alpha");
    // Comparison is by character code, so uppercase 'Z' sorts before lowercase 'a'.
    EXPECT_LT(upper, lower);
    EXPECT_FALSE(lower < upper);
}

TEST(Task, TextsForTriggerStatusAndResults) {
    // Pins "now" to the fixture time so the date texts below are fixed.
    sched::ScopedClock clock([] { return testsupport::FixtureNow(); });
    CTask task;
    // With no trigger, no run and no actions, every text takes its fallback value.
    EXPECT_EQ(task.GetFrequencyAsString(), "Manual");
    EXPECT_EQ(task.GetNextRunTimeAsString(), "Never");
    EXPECT_EQ(task.GetLastScheduledTimeAsString(), "Never");
    EXPECT_EQ(task.GetLastRunTimeAsString(), "Never");
    EXPECT_EQ(task.GetStatusAsString(), "None");
    EXPECT_EQ(task.GetLastResultAsString(), "Success");

    CDaily daily;
    daily.SetNextScheduledTime(COleDateTime(2026, 12, 13, 21, 5, 0));
    task.SetTrigger(&daily);
    EXPECT_EQ(task.GetFrequencyAsString(), "Daily");
    EXPECT_EQ(task.GetNextRunTimeAsString(), "12/13/2026 09:05:00 PM");
    task.SetLastRuntime(COleDateTime(2026, 12, 12, 0, 30, 5));
    EXPECT_EQ(task.GetLastRunTimeAsString(), "12/12/2026 12:30:05 AM");
    // Once a last run time is set and the task is not running, the status reads "Complete". The
    // running flag takes precedence over that.
    EXPECT_EQ(task.GetStatusAsString(), "Complete");
    task.SetRunning(1);
    EXPECT_EQ(task.GetStatusAsString(), "Running");

    CRunProgram program;
    task.AddAction(program);
    // With an action that has no result yet, the text becomes "None". A set abort flag turns it
    // into "Aborted".
    EXPECT_EQ(task.GetLastResultAsString(), "None");
    task.SetAbort(1);
    EXPECT_EQ(task.GetLastResultAsString(), "Aborted");

    struct HotKey {
        std::uint16_t key;
        std::uint16_t modifiers;
        const char* text;
    } keys[] = {{'B', CTask::kModControl | CTask::kModAlt | CTask::kModShift, "Ctrl+Alt+Shift+B"},
                {33, CTask::kModExtended, "Page Up"},
                {144, CTask::kModExtended | CTask::kModShift, "Shift+Num Lock"},
                {112, CTask::kModAlt, "Alt+F1"},
                {200, CTask::kModExtended, ""}};
    // Modifier names come first in the order Ctrl, Alt, Shift. The extended flag selects key names
    // such as "Page Up". A key code with no known name yields an empty text.
    for (const HotKey& k : keys) {
        task.SetVirtualKeyCode(k.key);
        task.SetModifiers(k.modifiers);
        EXPECT_EQ(task.DescribeHotKey(), k.text);
    }
}

// With no log file set, the default name sits in the program directory. Any path that is set,
// including a relative one with a backslash, is returned exactly as given.
TEST(Task, LogFileWithoutDirectoryLivesBesideTheProgram) {
    CTask task;
    EXPECT_EQ(task.GetLogFile(), platform::ProgramDirectory() + "/Tidewatch.log");
    task.SetLogFile("/var/log/tasks.log");
    EXPECT_EQ(task.GetLogFile(), "/var/log/tasks.log");
    task.SetLogFile("logs\\tasks.log");
    EXPECT_EQ(task.GetLogFile(), "logs\\tasks.log");
}

// IsolatedSettings keeps the profile writes from touching real settings. The error log path and
// its enable flag must both be written before the trigger logs anything.
TEST(Task, ErrorsGoToTheCommonErrorLogWithTheTaskId) {
    testsupport::IsolatedSettings settings;
    const std::string log = settings.Dir().File("error.log");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", log.c_str()));
    ASSERT_TRUE(WriteProfileInt("System", "ErrorLogEnabled", 1));
    CTask task;
    task.SetID(12);
    CDaily daily;
    task.SetTrigger(&daily);
    // The trigger finds the task ID through its owning task, and that ID is what prefixes the
    // logged line.
    task.GetTrigger()->LogError("disk full");
    EXPECT_NE(testsupport::ReadFile(log).find("Task ID:  12 Error: disk full"), std::string::npos);
}

// Task keys are looked up before the scheduler's keys, so the task's %USER% hides the global one.
TEST(Task, TranslationsReplaceKeysLiterally) {
    CScheduler scheduler;
    scheduler.SetTranslationString("%HOST%", "db.local");
    scheduler.SetTranslationString("%USER%", "global user");
    CTask task;
    task.SetTranslationString("%USER%", "o'brien");
    task.SetTranslationString("%PASSWORD%", "p%HOST%");
    CDaily daily;
    task.SetTrigger(&daily);
    CRunProgram program;
    task.AddAction(program);
    const CBaseTrigger& trigger = *task.GetTrigger();
    const CBaseAction& action = *task.GetActions()[0];

    EXPECT_EQ(trigger.TranslateString("%USER% at %HOST%", false), "o'brien at %HOST%");
    // Passing true doubles each single quote in the substituted value, turning o'brien into
    // o''brien.
    EXPECT_EQ(trigger.TranslateString("'%USER%'", true), "'o''brien'");
    // Without a scheduler the task's own (empty) global map stands in.
    EXPECT_EQ(action.TranslateString("%USER%@%HOST%", false), "o'brien@%HOST%");

    // Once the task is filed in the scheduler, its actions can resolve the scheduler's keys. The
    // %HOST% inside the task's %PASSWORD% value then resolves as well.
    const int id = scheduler.AddTask(task);
    CTask* filed = nullptr;
    ASSERT_TRUE(scheduler.GetTask(id, filed));
    const CBaseAction& filedAction = *filed->GetActions()[0];
    EXPECT_EQ(filedAction.TranslateString("%USER%@%HOST% %PASSWORD%", false),
              "o'brien@db.local pdb.local");
    // Returns 1 when a key was removed and 0 when it was absent. After removal, the global %USER%
    // shows through.
    EXPECT_EQ(filed->DeleteTranslationString("%USER%"), 1);
    EXPECT_EQ(filed->DeleteTranslationString("%USER%"), 0);
    EXPECT_EQ(filedAction.TranslateString("%USER%", false), "global user");

    CBaseTrigger* none = nullptr;
    CTask empty;
    // The pointer form of GetTrigger returns false when the task has no trigger.
    EXPECT_FALSE(empty.GetTrigger(none));
    CDaily lonely;
    // A trigger with no owning task leaves text unchanged.
    EXPECT_EQ(lonely.TranslateString("%USER%", false), "%USER%");
}

}  // namespace
