// The shell-command action: its stored form (this schema and older ones),
// programs started with their parameters as an argument vector, documents
// and addresses handed to a stand-in xdg-open on PATH, the shell's failure
// texts, and a schedule run by the real tidewatch.
#include "scheduler/actions/shell_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "scheduler/archive/archive.h"
#include "scheduler/tasks/task.h"
#include "support/isolated_settings.h"
#include "support/temp_dir.h"
#include "tidewatch_fixture.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

constexpr int kOpenerFailure = 3;

// Scripts need the shebang and the 0755 mode to be started as programs; without the mode the
// action would treat them as documents.
void WriteScript(const std::string& path, const std::string& body) {
    testsupport::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

// A stand-in xdg-open, alone on PATH with the shell's directories, that
// writes its arguments and its directory to a file and exits with
// VESK_OPEN_EXIT.
class StandInOpener {
  public:
    explicit StandInOpener(const testsupport::TempDir& dir)
        : m_record(dir.File("opened.txt")),
          m_path("PATH", dir.File("bin") + ":/usr/bin:/bin"),
          m_recordEnv("VESK_OPENED_FILE", m_record) {
        ::mkdir(dir.File("bin").c_str(), 0755);
        // Prints each argument on its own line and then $PWD, so a test can check both what was
        // opened and the working directory it was opened in.
        WriteScript(dir.File("bin/xdg-open"),
                    "printf '%s\\n' \"$@\" \"$PWD\" > \"$VESK_OPENED_FILE\"\n"
                    "exit \"${VESK_OPEN_EXIT:-0}\"\n");
    }
    // What the last run received, one argument a line, then its directory.
    std::string Opened() const { return FileExists(m_record) ? ReadFile(m_record) : ""; }
    // Clears the record between runs, so a run that opens nothing reads as "" instead of the
    // previous run's arguments.
    void Forget() const { std::remove(m_record.c_str()); }

  private:
    // Declared before m_recordEnv, which is built from it; members are initialised in declaration
    // order, so moving this field below would pass an empty path.
    std::string m_record;
    testsupport::ScopedEnv m_path;
    testsupport::ScopedEnv m_recordEnv;
};

class ShellCommandAction : public ::testing::Test {
  protected:
    // Pointing the error log into the temporary directory lets ErrorLog read exactly what the
    // actions logged during this test.
    ShellCommandAction() {
        WriteProfileString("System", "ErrorLog", m_dir.File("error.log"));
        ::mkdir(m_dir.File("my tools").c_str(), 0755);
        // Records its arguments, one a line, and exits with the first one
        // when it is a number.
        WriteScript(m_args,
                    "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                    "case \"$1\" in [0-9]*) exit \"$1\";; esac\n");
    }

    // With suspend set, Run returns while the program may still run; the loop spins with no pause
    // until IsSuspended clears, so a program that never ends would hold the test here.
    static void RunToEnd(CShellCommand& action) {
        action.SetSuspend(1);
        action.Run();
        while (action.IsSuspended()) {
        }
    }
    std::string ErrorLog() const {
        return FileExists(m_dir.File("error.log")) ? ReadFile(m_dir.File("error.log")) : "";
    }

    testsupport::IsolatedSettings m_settings;
    testsupport::TempDir m_dir;
    // Depends on m_dir being declared above it; the blank in "my tools" checks that the program
    // path is never split.
    const std::string m_args = m_dir.File("my tools/args.sh");
};

// Sets only the command line and parameters; the working directory, verb and run style keep the
// action's defaults.
CShellCommand Command(const std::string& line, const std::string& parameters = "") {
    CShellCommand action;
    action.SetCommandLine(line);
    action.SetParameters(parameters);
    return action;
}

// EXPECT_TRUE does not stop the test, so a failed load returns null and the caller's ASSERT_TRUE
// ends it.
std::unique_ptr<CShellCommand> Reload(const std::string& bytes) {
    std::string error;
    std::unique_ptr<CObject> loaded =
        ReadArchiveObject(bytes, CBaseAction::classCBaseAction, error);
    EXPECT_TRUE(loaded) << error;
    auto* action = dynamic_cast<CShellCommand*>(loaded.get());
    // Ownership moves to the returned pointer only when the cast succeeds; otherwise loaded
    // deletes the object and null is returned.
    if (action) loaded.release();
    return std::unique_ptr<CShellCommand>(action);
}

TEST(StoredShellCommand, EveryFieldSurvivesInItsOrder) {
    testsupport::IsolatedSettings settings;
    // A Windows path cannot start here, so the Run below still leaves a result and text to store.
    CShellCommand action = Command("C:\\docs\\report.txt", "/p \"a b\"");
    action.SetWorkingDir("C:\\docs");
    action.SetRunStyle(3);
    action.SetSuspend(1);
    action.SetVerb("print");  // never stored
    action.Run();             // a result and its text to store
    ASSERT_NE(action.GetLastResult(), CBaseAction::kNotRun);
    const std::string bytes = WriteArchiveObject(action);
    // The expected tail holds the command line, working directory and parameters in that order,
    // with fixed fields between them; the verb set above does not appear.
    const std::string tail = std::string("\x03\0\0\0", 4) + "\x12" + "C:\\docs\\report.txt" +
                             "\x07" + "C:\\docs" + std::string("\x03\0\0\0", 4) + "\x08" +
                             "/p \"a b\"" + std::string("\x1f\0\0\0", 4);
    ASSERT_NE(bytes.find(tail), std::string::npos);

    const std::unique_ptr<CShellCommand> loaded = Reload(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetCommandLine(), "C:\\docs\\report.txt");
    EXPECT_EQ(loaded->GetWorkingDir(), "C:\\docs");
    EXPECT_EQ(loaded->GetRunStyle(), 3);
    EXPECT_EQ(loaded->GetParameters(), "/p \"a b\"");
    EXPECT_EQ(loaded->IsSuspend(), 1);
    EXPECT_EQ(loaded->GetLastResult(), action.GetLastResult());
    EXPECT_EQ(loaded->GetLastResultAsString(), action.GetLastResultAsString());
    EXPECT_EQ(loaded->GetTypeAsString(), "Shell Command");
    EXPECT_EQ(loaded->GetDescription(), "Execute the shell command C:\\docs\\report.txt");
    // Writing the loaded object and its clone back must give the same bytes, so loading neither
    // loses nor adds a field.
    EXPECT_EQ(WriteArchiveObject(*loaded), bytes);
    EXPECT_EQ(WriteArchiveObject(*loaded->Clone()), bytes);
    std::string error;
    // Every strict prefix must fail to load: a truncated record is rejected rather than completed
    // with defaults, which only an older schema number allows.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ReadArchiveObject(bytes.substr(0, cut), CBaseAction::classCBaseAction, error))
            << "cut at " << cut;
}

// Records written before the result (schema 1) or its text (schema 2) load
// with the defaults for what they lack.
TEST(StoredShellCommand, OlderRecordsLoadWithoutTheLaterFields) {
    CShellCommand action = Command("/bin/true", "x");
    const std::string bytes = WriteArchiveObject(action);
    const std::string name = "CShellCommand";
    const struct {
        char schema;
        std::size_t dropped;  // result (4 bytes), text (1 length byte)
    } cases[] = {{'\x01', 5}, {'\x02', 1}};
    for (const auto& c : cases) {
        std::string old = bytes;
        const std::size_t at = old.find(name);
        ASSERT_NE(at, std::string::npos);
        // The byte four places before the class name is the schema, 3 for what this code writes;
        // overwriting it makes the record claim an older form.
        ASSERT_EQ(old[at - 4], '\x03');
        old[at - 4] = c.schema;
        // The action never ran, so its text is empty and takes only its length byte: schema 1
        // drops 4 + 1 = 5 bytes, schema 2 drops 1.
        old.resize(old.size() - c.dropped);
        const std::unique_ptr<CShellCommand> loaded = Reload(old);
        ASSERT_TRUE(loaded) << int(c.schema);
        EXPECT_EQ(loaded->GetCommandLine(), "/bin/true");
        EXPECT_EQ(loaded->GetParameters(), "x");
        EXPECT_EQ(loaded->GetLastResult(), CBaseAction::kNotRun);
        EXPECT_EQ(loaded->GetLastResultAsString(), "None");
    }
}

TEST_F(ShellCommandAction, StartsAProgramWithItsParametersAsOneArgumentVector) {
    // The program's path holds a blank and stays whole; the parameters split
    // as a command line, with no shell to expand "$HOME", "*" or ";".
    CShellCommand action = Command(m_args, "\"a b\" $HOME * x;y \"say \\\"hi\\\"\"");
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), 0u) << ErrorLog();
    EXPECT_EQ(action.GetLastResultAsString(), "Success");
    EXPECT_EQ(ReadFile(m_dir.File("my tools/args.txt")), "a b\n$HOME\n*\nx;y\nsay \"hi\"\n");

    // Its exit code, read after it ended, is the result.
    action.SetParameters("7");
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), 7u);
    EXPECT_EQ(action.GetLastResultAsString(), "Error : Exit code: 7");
}

TEST_F(ShellCommandAction, ARelativeProgramIsFoundInTheWorkingDirectory) {
    // The bare name is found because the working directory is "my tools"; args.txt in that
    // directory shows the script ran there.
    CShellCommand action = Command("args.sh", "one");
    action.SetWorkingDir(m_dir.File("my tools"));
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), 0u) << ErrorLog();
    EXPECT_EQ(ReadFile(m_dir.File("my tools/args.txt")), "one\n");
}

TEST_F(ShellCommandAction, TranslatesTheCommandParametersAndWorkingDirectory) {
    CTask task;
    task.SetTranslationString("%TOOLS%", m_dir.File("my tools"));
    // The quotes keep the translated "%TOOLS%", which holds a blank, as one argument, so the
    // script sees the full path and then "plain".
    CShellCommand action = Command("%TOOLS%/args.sh", "\"%TOOLS%\" plain");
    action.SetWorkingDir("%TOOLS%");
    task.AddAction(action);
    // The translation applies to the action held by the task, so that one is run, not the local it
    // was copied from.
    auto& added = static_cast<CShellCommand&>(*task.GetActions()[0]);
    EXPECT_EQ(added.GetExecuteLine(), m_args);
    EXPECT_EQ(added.GetCommandLine(), "%TOOLS%/args.sh");  // stored untranslated
    RunToEnd(added);
    EXPECT_EQ(added.GetLastResult(), 0u) << ErrorLog();
    EXPECT_EQ(ReadFile(m_dir.File("my tools/args.txt")), m_dir.File("my tools") + "\nplain\n");
}

// exec makes sleep replace the shell, so the signal Cancel sends reaches the process that holds
// the run open.
TEST_F(ShellCommandAction, CancelEndsTheStartedProgram) {
    WriteScript(m_dir.File("my tools/wait.sh"), "exec sleep 60\n");
    CShellCommand action = Command(m_dir.File("my tools/wait.sh"));
    action.SetSuspend(1);
    action.Run();
    // A result of 0 here means the program started and is still running; Cancel then ends it and
    // records 128 + SIGTERM = 143.
    ASSERT_EQ(action.GetLastResult(), 0u) << ErrorLog();
    EXPECT_EQ(action.IsSuspended(), 1);
    action.Cancel();
    EXPECT_EQ(action.GetLastResult(), 128u + SIGTERM);
    EXPECT_EQ(action.GetLastResultAsString(), "Error : Exit code: 143");
    EXPECT_EQ(action.IsSuspended(), 0);
}

// Whatever is not a program is opened by the desktop, as one argument, in
// the working directory; xdg-open's exit code is the result.
TEST_F(ShellCommandAction, OpensDocumentsAndAddressesThroughXdgOpen) {
    const StandInOpener opener(m_dir);
    testsupport::WriteFile(m_dir.File("a report.txt"), "text");
    testsupport::WriteFile(m_dir.File("my tools/notes.txt"), "text");
    const struct {
        std::string command;
        std::string verb;
        std::string opened;
    } cases[] = {
        {m_dir.File("a report.txt"), "", m_dir.File("a report.txt")},
        {"a report.txt", "Open", "a report.txt"},
        {m_dir.File("my tools"), "open", m_dir.File("my tools")},
        {"my tools\\notes.txt", "", "my tools/notes.txt"},
        {"http://127.0.0.1:8080/a page?x=1&y=2", "", "http://127.0.0.1:8080/a page?x=1&y=2"},
    };
    for (const auto& c : cases) {
        opener.Forget();
        // The parameters never reach xdg-open: each record holds only the target and the
        // directory.
        CShellCommand action = Command(c.command, "ignored for documents");
        action.SetWorkingDir(m_dir.Path());
        action.SetVerb(c.verb);
        RunToEnd(action);
        EXPECT_EQ(action.GetLastResult(), 0u) << c.command << ErrorLog();
        EXPECT_EQ(opener.Opened(), c.opened + "\n" + m_dir.Path() + "\n") << c.command;
    }
    testsupport::ScopedEnv failing("VESK_OPEN_EXIT", std::to_string(kOpenerFailure));
    CShellCommand action = Command(m_dir.File("a report.txt"));
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), static_cast<std::uint32_t>(kOpenerFailure));
}

// Commands that cannot be opened fail with the shell's text, are logged, and
// start nothing.
TEST_F(ShellCommandAction, FailuresGiveTheShellsTexts) {
    const StandInOpener opener(m_dir);
    // "-rf" exists as a file but is still refused, because xdg-open would read a leading "-" as an
    // option.
    testsupport::WriteFile(m_dir.File("-rf"), "");
    testsupport::WriteFile(m_dir.File("two\nlines"), "");
    // Executable, but starts with bytes that are neither a script nor a loadable binary, which
    // gives the bad-format result.
    testsupport::WriteFile(m_dir.File("garbage"), std::string("\x7f\x01\x02junk", 7));
    ::chmod(m_dir.File("garbage").c_str(), 0755);
    testsupport::WriteFile(m_dir.File("doc.txt"), "");
    const struct {
        std::string command;
        std::string verb;
        std::uint32_t result;
        std::string text;
    } cases[] = {
        {m_dir.File("no such file.txt"), "", CShellCommand::kFileNotFound,
         "The specified file was not found"},
        {"no-such-program-here", "", CShellCommand::kFileNotFound,
         "The specified file was not found"},
        {"", "", CShellCommand::kFileNotFound, "The specified file was not found"},
        {m_dir.File("no such dir/file.txt"), "", CShellCommand::kPathNotFound,
         "The specified path was not found"},
        {m_dir.File("garbage"), "", CShellCommand::kBadFormat, "The .exe file is invalid"},
        {"-rf", "", CShellCommand::kStartFailure, "Error: the URL starts with \"-\""},
        {"two\nlines", "", CShellCommand::kStartFailure, "Error: the URL contains a line break"},
        {m_dir.File("doc.txt"), "print", CShellCommand::kNoAssociation,
         "The verb \"print\" is not supported: only \"open\" is"},
        {m_args, "edit", CShellCommand::kNoAssociation,
         "The verb \"edit\" is not supported: only \"open\" is"},
    };
    for (const auto& c : cases) {
        CShellCommand action = Command(c.command);
        action.SetWorkingDir(m_dir.Path());
        action.SetVerb(c.verb);
        RunToEnd(action);
        EXPECT_EQ(action.GetLastResult(), c.result) << c.command;
        EXPECT_EQ(action.GetLastResultAsString().rfind(c.text, 0), 0u)
            << c.command << ": " << action.GetLastResultAsString();
        EXPECT_NE(ErrorLog().find(c.text), std::string::npos) << c.command;
    }
    // No case may reach the opener or the args script; an empty record and a missing args.txt
    // prove that.
    EXPECT_EQ(opener.Opened(), "");
    EXPECT_FALSE(FileExists(m_dir.File("my tools/args.txt")));
}

TEST_F(ShellCommandAction, WithoutXdgOpenADocumentHasNoApplication) {
    // PATH holds only "my tools", where no xdg-open exists, so the document finds no opener and
    // gets kNoAssociation.
    testsupport::ScopedEnv path("PATH", m_dir.File("my tools"));
    testsupport::WriteFile(m_dir.File("doc.txt"), "");
    CShellCommand action = Command(m_dir.File("doc.txt"));
    RunToEnd(action);
    EXPECT_EQ(action.GetLastResult(), CShellCommand::kNoAssociation);
    EXPECT_EQ(action.GetLastResultAsString(),
              "There is no application associated with the given file name extension");
}

// The run style means nothing here: any stored value, however absurd,
// survives and the command runs.
TEST_F(ShellCommandAction, AnAbsurdStoredRunStyleIsKeptAndIgnored) {
    // The extremes of int check that the stored value survives the round trip unchanged and is
    // never used to reject the run.
    for (const int style : {INT_MIN, -1, 12345, INT_MAX}) {
        CShellCommand stored = Command(m_args, "styled");
        stored.SetRunStyle(style);
        const std::unique_ptr<CShellCommand> loaded = Reload(WriteArchiveObject(stored));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetRunStyle(), style);
        RunToEnd(*loaded);
        EXPECT_EQ(loaded->GetLastResult(), 0u) << style << ErrorLog();
        EXPECT_EQ(ReadFile(m_dir.File("my tools/args.txt")), "styled\n");
    }
}

using tidewatchtest::Tidewatch;

// A schedule holding shell commands, read and run by tidewatch: the program
// gets its arguments, the document goes to xdg-open, and the task ends with
// the program's exit code.
TEST_F(Tidewatch, RunsAShellCommandFromASchedule) {
    const StandInOpener opener(m_dir);
    const std::string tools = m_dir.File("my tools");
    // Asserting a result of 0 proves the directory is new here, so no args.txt is left from an
    // earlier run.
    ASSERT_EQ(::mkdir(tools.c_str(), 0755), 0);
    WriteScript(tools + "/args.sh",
                "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n"
                "exit 5\n");
    testsupport::WriteFile(m_dir.File("notes.txt"), "");
    CShellCommand document = Command(m_dir.File("notes.txt"));
    document.SetSuspend(1);
    CShellCommand program = Command(tools + "/args.sh", "\"first arg\" second");
    program.SetSuspend(1);
    // The document comes first and its opener exits 0, so the code 5 checked below can only be the
    // program's exit code.
    const int id = AddManualTask("Shell", {&document, &program});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    // "/run:" with the task's id makes tidewatch run that task from the saved file.
    const Outcome outcome = Run({path, "/run:" + std::to_string(id)});
    EXPECT_EQ(outcome.code, 5) << outcome.output;
    EXPECT_EQ(ReadFile(tools + "/args.txt"), "first arg\nsecond\n");
    // Only the first line is checked, because the opener's record ends with a directory this test
    // does not fix.
    EXPECT_EQ(opener.Opened().rfind(m_dir.File("notes.txt") + "\n", 0), 0u) << opener.Opened();
}

}  // namespace
