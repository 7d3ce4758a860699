// The actions as schedules store them and as the user interface shows them:
// every class through the archive and back, a record of an older schema,
// and the type, description and result texts of actions that never ran.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/archive_bytes.h"
#include "scheduler/actions/delay.h"
#include "scheduler/actions/file_operation.h"
#include "scheduler/actions/kill_program.h"
#include "scheduler/actions/log_to_file.h"
#include "scheduler/actions/on_error.h"
#include "scheduler/actions/run_program.h"
#include "scheduler/actions/window_operation.h"

namespace {

// resultBeforeRun defaults to kNotRun; only the kill-program case gives 0 instead.
struct StoredCase {
    const char* name;
    std::function<std::unique_ptr<CBaseAction>()> make;
    const char* type;
    const char* description;
    // What the task sees before a run: the kill-program action always
    // counts as a success for its task.
    std::uint32_t resultBeforeRun = CBaseAction::kNotRun;
};

// Gives a base field a value other than its default before the action is stored; only the macro
// case uses it.
std::unique_ptr<CBaseAction> Suspended(std::unique_ptr<CBaseAction> action) {
    action->SetSuspend(1);
    return action;
}

const std::vector<StoredCase>& StoredCases() {
    // Built once and returned by reference, so the vector outlives the parameterised instantiation
    // that reads it at registration.
    static const std::vector<StoredCase> cases = {
        {"macro",
         [] {
             auto a = std::make_unique<COrvandelMacro>();
             // The path holds a blank and quotes, and the description shows it exactly as set.
             a->SetCommandLine("/srv/my macros/\"nightly\".ov");
             a->SetWorkingDir("/srv");
             return Suspended(std::move(a));
         },
         "Orvandel Macro", "Run the Orvandel macro /srv/my macros/\"nightly\".ov"},
        {"wait_seconds",
         [] {
             // The kind of wait is fixed by the constructor; the later setters fill only that
             // kind's fields.
             auto a = std::make_unique<CDelay>(CDelay::kSeconds);
             a->SetDelay(42);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Wait", "Wait for 42 seconds"},
        {"wait_window",
         [] {
             auto a = std::make_unique<CDelay>(CDelay::kWindow);
             a->SetWindowTitle("Report*");
             a->SetAllowWildcards(1);
             a->SetTimeOut(30);
             a->SetTimeOutAction(1);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Wait", "Wait for window \"Report*\" to appear"},
        {"wait_program",
         [] {
             auto a = std::make_unique<CDelay>(CDelay::kProgram);
             a->SetProgramName("backup");
             a->SetAppear(0);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Wait", "Wait for program backup to dissappear"},
        {"file_operation",
         [] {
             auto a = std::make_unique<CFileOperation>();
             a->SetOperation(CFileOperation::kCopy);
             a->SetFileOpFlags(CFileOperation::kNoConfirmation | CFileOperation::kFilesOnly);
             // Sources are stored as given, Windows and POSIX forms alike.
             a->SetSourceFiles({"C:\\in\\a.txt", "/in/b*.txt"});
             a->SetDestinationFiles({"/out"});
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "File Operation", "Copy files"},
        {"kill_program",
         [] {
             auto a = std::make_unique<CKillProgram>();
             a->SetFileName("/usr/bin/editor");
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Kill program", "Kill the program /usr/bin/editor", 0},
        {"log_to_file",
         [] {
             auto a = std::make_unique<CLogToFile>();
             a->SetFileName("/var/log/nightly.log");
             a->SetLogString("done %RESULT%");
             a->SetAddDateTime(1);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Log to a file", "Log to file /var/log/nightly.log"},
        {"window_operation",
         [] {
             auto a = std::make_unique<CWindowOperation>();
             a->SetActionType(CWindowOperation::kMinimize);
             a->SetWindowTitle("Untitled - Pad");
             a->SetAllowWildcards(1);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "Window Operation", "Minimize window \"Untitled - Pad\""},
        {"on_error",
         [] {
             auto a = std::make_unique<COnError>();
             a->SetRetryFailAction(COnError::kContinue);
             a->SetNumRetries(3);
             a->SetRetry(1);
             a->SetTaskId(7);
             return std::unique_ptr<CBaseAction>(std::move(a));
         },
         "On error", "On error retry 3 time(s) then continue"},
    };
    return cases;
}

class StoredAction : public ::testing::TestWithParam<StoredCase> {};

// Read back, the action is of its class, keeps every field (its bytes do not
// change when it is written again) and has not run.
TEST_P(StoredAction, ComesBackWholeFromTheArchive) {
    // The original is checked first, so a wrong text is not mistaken for an archive fault.
    const StoredCase& c = GetParam();
    const std::unique_ptr<CBaseAction> original = c.make();
    EXPECT_EQ(original->GetTypeAsString(), c.type);
    EXPECT_EQ(original->GetDescription(), c.description);
    EXPECT_EQ(original->GetLastResult(), c.resultBeforeRun);
    EXPECT_EQ(original->GetLastResultAsString(), "None");

    const std::string bytes = WriteArchiveObject(*original);
    std::string error;
    const std::unique_ptr<CObject> object =
        ReadArchiveObject(bytes, CBaseAction::classCBaseAction, error);
    ASSERT_NE(object, nullptr) << error;
    // The static cast rests on the read having been asked for CBaseAction; the class-name
    // comparison that follows checks the actual class.
    const auto* read = static_cast<const CBaseAction*>(object.get());
    EXPECT_STREQ(read->GetRuntimeClass().m_lpszClassName,
                 original->GetRuntimeClass().m_lpszClassName);
    EXPECT_EQ(read->GetDescription(), c.description);
    EXPECT_EQ(read->IsSuspend(), original->IsSuspend());
    EXPECT_EQ(WriteArchiveObject(*read), bytes);
    // A copy (what a task keeps of an action it is given) stores the same.
    EXPECT_EQ(WriteArchiveObject(*read->Clone()), bytes);
}

// gtest test names accept only letters, digits and underscores, so each case name uses
// underscores.
INSTANTIATE_TEST_SUITE_P(Classes, StoredAction, ::testing::ValuesIn(StoredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A wait stored by the first schema holds only its seconds: the later
// fields keep their defaults, and nothing is read past the record.
TEST(StoredWait, AnOldSchemaRecordReadsWithDefaults) {
    // Writes a record by hand in the layout the reader expects: the class record of the wait, then
    // that of its base, then the base data and the wait's first-schema fields.
    ArchiveWriter w;
    const auto classRecord = [&](std::uint16_t schema, const std::string& name) {
        // 0xFFFF marks a new class record, followed by the schema, the name length and the raw
        // name.
        w.WriteWord(0xFFFF);
        w.WriteWord(schema);
        w.WriteWord(static_cast<std::uint16_t>(name.size()));
        w.WriteRaw(name);
    };
    classRecord(1, "CDelay");
    classRecord(1, "CBaseAction");
    w.WriteInt32(1);    // base version
    w.WriteString("");  // the base's string
    w.WriteInt32(0);    // Suspend
    w.WriteInt32(1);    // the wait's version
    w.WriteInt32(15);   // seconds
    std::string error;
    const std::unique_ptr<CObject> object =
        ReadArchiveObject(w.Bytes(), CBaseAction::classCBaseAction, error);
    ASSERT_NE(object, nullptr) << error;
    const auto& wait = static_cast<const CDelay&>(*object);
    EXPECT_EQ(wait.GetDelay(), 15);
    EXPECT_EQ(wait.GetDelayType(), CDelay::kSeconds);
    // The fields the first schema lacks come back as their defaults: appear is 1 and the time-out
    // is 0.
    EXPECT_EQ(wait.IsAppear(), 1);
    EXPECT_EQ(wait.GetTimeOut(), 0);
}

TEST(ActionTexts, DescriptionsOfEveryKind) {
    struct Case {
        std::function<std::string()> describe;
        const char* text;
    };
    const auto window = [](int type) {
        CWindowOperation a;
        a.SetActionType(type);
        a.SetWindowTitle("T");
        return a.GetDescription();
    };
    const auto onError = [](int failAction, int retry) {
        COnError a;
        a.SetRetryFailAction(failAction);
        a.SetRetry(retry);
        a.SetNumRetries(2);
        a.SetTaskId(99);  // no scheduler: the recovery task's name is empty
        return a.GetDescription();
    };
    const auto fileOp = [](int operation) {
        CFileOperation a;
        a.SetOperation(operation);
        return a.GetDescription();
    };
    // Kind 7 falls back to the bare type text, and on-error kind 3 to "No error action". Running a
    // task with no scheduler to name it leaves a trailing blank.
    const Case cases[] = {
        {[&] { return window(CWindowOperation::kActivate); }, "Activate window \"T\""},
        {[&] { return window(CWindowOperation::kMaximize); }, "Maximize window \"T\""},
        {[&] { return window(CWindowOperation::kRestore); }, "Restore window \"T\""},
        {[&] { return window(CWindowOperation::kHide); }, "Hide window \"T\""},
        {[&] { return window(CWindowOperation::kUnhide); }, "Unhide window \"T\""},
        {[&] { return window(CWindowOperation::kClose); }, "Close window \"T\""},
        {[&] { return window(7); }, "Window Operation"},
        {[&] { return onError(COnError::kAbortTask, 0); }, "On error abort this task"},
        {[&] { return onError(COnError::kAbortTask, 1); },
         "On error retry 2 time(s) then abort on fail"},
        {[&] { return onError(COnError::kContinue, 0); }, "On error continue"},
        {[&] { return onError(COnError::kRunTask, 0); }, "On error run the task "},
        {[&] { return onError(COnError::kRunTask, 1); },
         "On error retry 2 time(s) then run the task "},
        {[&] { return onError(3, 0); }, "No error action"},
        {[&] { return fileOp(CFileOperation::kMove); }, "Move files"},
        {[&] { return fileOp(CFileOperation::kDelete); }, "Delete files"},
        {[&] { return fileOp(CFileOperation::kRename); }, "Rename files"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.describe(), c.text);
}

TEST(MacroPath, QuotedOnlyWhereItHoldsABlank) {
    struct Case {
        const char* stored;
        const char* quoted;
    };
    // Blanks around the path are trimmed, and quotes are added only when a blank remains inside
    // the path.
    const Case cases[] = {
        {"  /m/plain.ov ", "/m/plain.ov"},          {"/m/my macro.ov", "\"/m/my macro.ov\""},
        {"\"/m/my macro.ov", "\"/m/my macro.ov\""},  // only the missing quote is added
        {"/m/my macro.ov\"", "\"/m/my macro.ov\""}, {"\"/m/my macro.ov\"", "\"/m/my macro.ov\""},
    };
    for (const Case& c : cases) EXPECT_EQ(COrvandelMacro::QuotedMacroPath(c.stored), c.quoted);
}

TEST(MacroPath, TheFileIsOneArgumentWithoutTheQuotesAroundIt) {
    struct Case {
        const char* stored;
        const char* file;
    };
    // Surrounding quotes and blanks are removed. A drive path loses its drive and has its
    // backslashes turned into slashes, while inner quotes are kept.
    const Case cases[] = {
        {"\"/m/my macro.ov\"", "/m/my macro.ov"},
        {" /m/my macro.ov ", "/m/my macro.ov"},
        {"C:\\m\\it's \"here\".ov", "/m/it's \"here\".ov"},
    };
    for (const Case& c : cases) EXPECT_EQ(COrvandelMacro::MacroFile(c.stored), c.file);
    COrvandelMacro action;
    action.SetCommandLine("\"/m/my macro.ov\"");
    // The file is a single argument with no quotes, followed by "/r".
    const std::vector<std::string> argv = action.GetArguments();
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_EQ(argv[1], "/m/my macro.ov");
    EXPECT_EQ(argv[2], "/r");
}

}  // namespace
