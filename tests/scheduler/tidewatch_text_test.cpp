// The tidewatch program on schedules as text and changed from the shell:
// export and import give the same file back, bad text writes nothing and
// says where, and each change reaches a daemon running the schedule.
#include <signal.h>

#include <string>

#include "scheduler/archive/archive.h"
#include "support/temp_dir.h"
#include "tidewatch_fixture.h"

namespace tidewatchtest {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(Tidewatch, ExportsAndImportsTheSameSchedule) {
    // The command holds quote characters, so the export has to escape them for the import to give
    // back the same bytes.
    AddTask("Tick", EverySecond(COleDateTime(2030, 1, 1, 8, 0, 0)), {Shell("echo 'it''s'")});
    AddTask("Once", OnceAt(COleDateTime(2031, 5, 6, 7, 8, 9)), {Shell("true", false)});
    const std::string path = m_dir.File("main.tdw");
    Save(path);

    const Outcome exported = Run({"--export", path});
    ASSERT_EQ(exported.code, 0) << exported.output;
    // Exported times are written as local ISO date and time with seconds.
    EXPECT_TRUE(Has(exported.output, "next_run = 2031-05-06T07:08:09")) << exported.output;
    const std::string text = m_dir.File("main.toml");
    testsupport::WriteFile(text, exported.output);
    const std::string back = m_dir.File("back.tdw");
    const Outcome imported = Run({"--import", text, back});
    ASSERT_EQ(imported.code, 0) << imported.output;
    // Comparing whole files checks that export followed by import loses nothing, byte for byte.
    EXPECT_EQ(ReadFile(back), ReadFile(path));
}

TEST_F(Tidewatch, BadTextOrOptionsWriteNothingAndSayWhy) {
    const std::string bad = m_dir.File("bad.toml");
    testsupport::WriteFile(bad,
                           "[[task]]\nid = 1\n[task.trigger]\ntype = 'daily'\nevery = '-1h'\n");
    const std::string target = m_dir.File("never.tdw");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Code 2 marks bad text or bad arguments and 5 a reload with no daemon running the file. An
    // empty file name counts as none given.
    const std::vector<Case> cases = {
        {{"--import", bad, target}, 2, "bad.toml:5:9: negative duration \"-1h\""},
        {{target, "--add", "--run", "true"}, 2, "--add needs one of --every"},
        {{target, "--add", "--every", "10m"}, 2, "--add needs an action"},
        {{target, "--add", "--daily", "25:00", "--run", "true"}, 2, "--daily wants a time of day"},
        {{target, "--add", "--every", "0m", "--run", "true"}, 2, "--every needs a duration above"},
        {{target, "--add", "--every", "-5m", "--run", "true"}, 2, "negative duration \"-5m\""},
        {{target, "--add", "--every", "1h", "--weekdays", "mon-funday", "--run", "true"},
         2,
         "--add: unknown weekday \"funday\""},
        {{target, "--add", "--once", "soon", "--run", "true"}, 2, "--once wants a local time"},
        {{"--list", "--format=xml", target}, 2, "unknown list format"},
        {{"--reload", target}, 5, "No running tidewatch runs"},
        {{""}, 2, "no schedule file given"},
        {{"--import", "", target}, 2, "no schedule file given"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.code, c.code) << outcome.output;
        EXPECT_TRUE(Has(outcome.output, c.says)) << outcome.output;
    }
    // A single check after all the cases shows that none of them, the import included, wrote the
    // target.
    EXPECT_FALSE(FileExists(target));
}

TEST_F(Tidewatch, ShellChangesReachTheRunningDaemon) {
    const std::string path = m_dir.File("main.tdw");
    const std::string later = m_dir.File("later");
    // The file does not exist yet, so this add creates it and the task gets ID 1.
    Outcome outcome = Run({path, "--add", "--once", "2030-01-01T00:00", "--run",
                           "touch '" + later + "'", "--description", "Later"});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    EXPECT_TRUE(Has(outcome.output, "Added task 1")) << outcome.output;

    const std::string output = m_dir.File("daemon.txt");
    const pid_t daemon = StartTidewatch({path}, output);
    ASSERT_TRUE(Says(output, "Running " + path + " with 1 tasks")) << ReadFile(output);

    // A task added from the shell runs in the daemon.
    const std::string ticks = m_dir.File("ticks");
    outcome = Run({path, "--add", "--every", "1s", "--run", "echo tick >> '" + ticks + "'"});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    // The add reports that the running daemon reloads the file, and the tick file appearing shows
    // the new task ran there.
    EXPECT_TRUE(Has(outcome.output, "Added task 2 in " + path + "; the running daemon reloads it"));
    ASSERT_TRUE(Eventually([&] { return FileExists(ticks); })) << ReadFile(output);

    // A changed time: the first task now runs at once.
    const std::string soon = (COleDateTime::GetCurrentTime() + 1).Format("%Y-%m-%dT%H:%M:%S");
    // --set takes a dotted key and a value. Moving next_run to now brings task 1 forward from its
    // 2030 time.
    outcome = Run({path, "--set", "1", "trigger.next_run=" + soon});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    ASSERT_TRUE(Eventually([&] { return FileExists(later); })) << ReadFile(output);

    outcome = Run({path, "--disable", "2"});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    outcome = Run({"--list", "--format=json", path});
    // The disabled task shows up in the JSON list with enabled set to false.
    EXPECT_TRUE(Has(outcome.output, "\"enabled\" : false")) << outcome.output;

    outcome = Run({path, "--remove", "2"});
    ASSERT_EQ(outcome.code, 0) << outcome.output;
    // After the removal the daemon holds a single task again.
    EXPECT_TRUE(Says(output, "Reloaded " + path + " with 1 tasks")) << ReadFile(output);
    outcome = Run({path, "--set", "2", "description=gone"});
    // Code 4 means an ID that is not in the schedule, the same as /run: with an absent task.
    EXPECT_EQ(outcome.code, 4) << outcome.output;
    outcome = Run({path, "--set", "1", "colour=red"});
    EXPECT_EQ(outcome.code, 2) << outcome.output;
    EXPECT_TRUE(Has(outcome.output, "unknown key \"colour\"")) << outcome.output;

    outcome = Run({"--reload", path});
    EXPECT_EQ(outcome.code, 0) << outcome.output;
    // --reload reports how many daemons it told, and exactly one runs this file.
    EXPECT_TRUE(Has(outcome.output, "Told 1 daemon to reload")) << outcome.output;
    outcome = Run({"--list", "--format=toml", path});
    EXPECT_TRUE(Has(outcome.output, "description = 'Later'")) << outcome.output;
    // last_result is present because task 1 has run at its moved time.
    EXPECT_TRUE(Has(outcome.output, "last_result = ")) << outcome.output;

    ::kill(daemon, SIGTERM);
    EXPECT_EQ(WaitExit(daemon), 0) << ReadFile(output);
}

}  // namespace
}  // namespace tidewatchtest
