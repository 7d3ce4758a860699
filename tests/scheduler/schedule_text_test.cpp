// Schedules as TOML text: stored schedules survive export and import byte
// for byte, every trigger and action kind and every option word reads and
// writes back, and bad text fails with its place and a clear reason.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "schedule_fields.h"
#include "schedule_fixture.h"
#include "scheduler/archive/archive.h"
#include "scheduler/text/schedule_toml.h"
#include "support/isolated_settings.h"

namespace {

using schedule_text::ExportSchedule;
using schedule_text::ImportSchedule;

// Reads the file in binary mode so every byte, line ends included, stays as stored. A file that
// cannot be read gives no bytes, and the golden test's ASSERT_FALSE(bytes.empty()) stops on that.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What a load and save of the schedule gives: the bytes a round trip keeps.
std::string Resaved(const std::string& bytes) {
    // Loads the bytes as a CScheduler and writes the object out again. A failed load records a
    // test failure with the reader's error and returns an empty string, so the caller's comparison
    // fails too instead of dereferencing a null object.
    std::string error;
    const std::unique_ptr<CObject> schedule =
        ReadArchiveObject(bytes, CScheduler::classCScheduler, error);
    EXPECT_TRUE(schedule) << error;
    return schedule ? WriteArchiveObject(*schedule) : std::string();
}

// Turns the bytes into TOML text and imports that text back under the name "export.toml". A
// failing step records its error, and the import also prints the text it was given. The function
// still returns `back`, which stays empty if the import never filled it.
std::string RoundTrip(const std::string& bytes) {
    std::string text, error, back;
    EXPECT_TRUE(ExportSchedule(bytes, text, error)) << error;
    EXPECT_TRUE(ImportSchedule(text, "export.toml", back, error)) << error << "\n" << text;
    return back;
}

// Imports under the name "case.toml", the name that starts every error message. On failure it
// prints both the error and the text that was refused.
std::string Imported(const std::string& text) {
    std::string bytes, error;
    EXPECT_TRUE(ImportSchedule(text, "case.toml", bytes, error)) << error << "\n" << text;
    return bytes;
}

// The failure message carries the exporter's error, and the text it returns may then be incomplete
// or empty.
std::string Exported(const std::string& bytes) {
    std::string text, error;
    EXPECT_TRUE(ExportSchedule(bytes, text, error)) << error;
    return text;
}

TEST(ScheduleText, GoldenSchedulesRoundTripByteForByte) {
    // Held for the whole test, as in each test here that imports or exports. The two error tests
    // at the end run without it.
    const testsupport::IsolatedSettings settings;
    for (const std::string name : {"sample.tdw", "event_triggers.tdw"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(testsupport::GoldenPath(name));
        ASSERT_FALSE(bytes.empty());
        // The two sides are compared as Hex renderings, so a mismatch shows readable bytes rather
        // than raw binary.
        EXPECT_EQ(testsupport::Hex(RoundTrip(bytes)), testsupport::Hex(bytes));
    }
}

TEST(ScheduleText, AFixtureScheduleWithEveryTaskFieldSetRoundTrips) {
    const testsupport::IsolatedSettings settings;
    // Unlike the golden test, these bytes come from the fixture's object written by
    // WriteArchiveObject, not from a file on disk.
    const std::string bytes = WriteArchiveObject(*testsupport::MakeSampleSchedule());
    EXPECT_EQ(testsupport::Hex(RoundTrip(bytes)), testsupport::Hex(bytes));
}

TEST(ScheduleText, AnOlderScheduleRoundTripsByteForByte) {
    // One task stored with schema 3, which has no icon fields: its class
    // record says 3 and the last five bytes of the task (icon index and an
    // empty icon file name) go. The scheduler's own last eight bytes follow.
    const testsupport::IsolatedSettings settings;
    // A single task with id 2, imported as text, gives the bytes of the current schema, 4.
    const std::string current = Imported("[[task]]\nid = 2\ndescription = 'old'\n");
    // The string is split after "\x00" because a hex escape swallows every hex digit that follows,
    // and the "C" of "CTask" is one. The explicit length 11 (six header bytes plus five letters)
    // keeps the embedded zero bytes, where a C-string constructor would stop at the first zero.
    const std::string record = std::string(
        "\xFF\xFF\x04\x00\x05\x00"
        "CTask",
        11);
    // The first such record in the bytes. If the layout changes and the record is not found, the
    // ASSERT ends the test here.
    const std::size_t at = current.find(record);
    ASSERT_NE(at, std::string::npos);
    constexpr std::size_t kSchedulerTail = 8;
    constexpr std::size_t kIconFields = 5;
    std::string old = current;
    // Offset 2 is the low byte of the little-endian schema word, so 04 00 becomes 03 00.
    old[at + 2] = 3;
    // Removes the five bytes that end eight bytes before the end. For a 100-byte buffer that is
    // bytes 87 to 91. This relies on the one task being the last thing stored before the
    // scheduler's tail.
    old.erase(old.size() - kSchedulerTail - kIconFields, kIconFields);
    // The archive path upgrades on save: loading the schema 3 bytes and saving them writes schema
    // 4, icon fields included.
    EXPECT_EQ(Resaved(old), current);  // a save writes the current schema
    // The text path does not upgrade, so export must record the older schema for import to rebuild
    // the old bytes exactly.
    EXPECT_EQ(testsupport::Hex(RoundTrip(old)), testsupport::Hex(old));
    // The export records the schema under the same key that the "unknown schema" error case uses
    // in its [schemas] table.
    EXPECT_NE(Exported(old).find("CTask = 3"), std::string::npos) << Exported(old);
}

// One trigger or action case. `name` labels the SCOPED_TRACE, and `toml` is passed through
// WithTask before import.
struct KindCase {
    const char* name;
    const char* toml;
    const char* expected;  // a line the export holds
};

// One task each; "@" stands for "[[task]]\nid = 7\n".
const KindCase kKindCases[] = {
    {"once", "@[task.trigger]\ntype = 'once'\nnext_run = 2027-01-01T08:00:00\n",
     "next_run = 2027-01-01T08:00:00"},
    {"interval", "@[task.trigger]\ntype = 'interval'\nevery = '1h30m'\nweekdays = ['mon-fri']\n",
     "every = '1h30m'"},
    {"interval weekdays", "@[task.trigger]\ntype = 'interval'\nweekdays = ['sat', 'sun']\n",
     "weekdays = [ 'sun', 'sat' ]"},
    {"interval minutes as written", "@[task.trigger]\ntype = 'interval'\nevery = '90m'\n",
     "every = '90m'"},
    {"daily", "@[task.trigger]\ntype = 'daily'\nstart_time = 09:15:00\ntime_range = true\n",
     "start_time = 09:15:00"},
    {"idle", "@[task.trigger]\ntype = 'idle'\nidle_time = '15m'\n", "idle_time = '15m'"},
    {"startup", "@[task.trigger]\ntype = 'startup'\n", "type = 'startup'"},
    {"exit code",
     "@[task.trigger]\ntype = 'exit_code'\nexit_code = 3\ncheck_every = '30s'\n"
     "[task.trigger.program]\ntype = 'command'\ncommand = 'false'\n",
     "check_every = '30s'"},
    {"service", "@[task.trigger]\ntype = 'service'\nservice = 'cron'\ncondition = 'not_running'\n",
     "condition = 'not_running'"},
    {"mail", "@[task.trigger]\ntype = 'mail'\nmail_server = 'localhost'\npassword = 'hunter2'\n",
     "password = '<"},
    {"window", "@[task.trigger]\ntype = 'window'\nwindow = 'Editor*'\nwildcards = true\n",
     "wildcards = true"},
    {"process", "@[task.trigger]\ntype = 'process'\nprogram = 'backup'\n", "program = 'backup'"},
    {"file", "@[task.trigger]\ntype = 'file'\nfile = '/tmp/x'\ncondition = 'changed'\n",
     "condition = 'changed'"},
    {"disk space", "@[task.trigger]\ntype = 'disk_space'\npath = '/'\nbytes = 1.5\n",
     "bytes = 1.5"},
    {"directory change",
     "@[task.trigger]\ntype = 'directory_change'\ndirectory = '/srv'\nsubtree = true\n",
     "directory = '/srv'"},
    {"program", "@[[task.action]]\ntype = 'program'\ncommand = 'make'\npriority = 'idle'\n",
     "priority = 'idle'"},
    {"command", "@[[task.action]]\ntype = 'command'\ncommand = 'echo hi'\nwait = true\n",
     "wait = true"},
    {"macro", "@[[task.action]]\ntype = 'macro'\ncommand = 'tidy.ov'\n", "type = 'macro'"},
    {"open", "@[[task.action]]\ntype = 'open'\ncommand = 'notes.txt'\nparameters = '-n'\n",
     "parameters = '-n'"},
    {"send mail",
     "@[[task.action]]\ntype = 'send_mail'\nto = 'a@b'\nattachments = ['/tmp/a', '/tmp/b']\n",
     "attachments = [ '/tmp/a', '/tmp/b' ]"},
    {"notecaster", "@[[task.action]]\ntype = 'notecaster_message'\nmessage = 'hi'\n",
     "message = 'hi'"},
    {"sql", "@[[task.action]]\ntype = 'sql_script'\ncommand = 'select 1'\npassword = 'pw'\n",
     "password = '<"},
    {"delay", "@[[task.action]]\ntype = 'delay'\ndelay = '2m'\nwait_for = 'window'\n",
     "delay = '2m'"},
    {"file operation",
     "@[[task.action]]\ntype = 'file_operation'\noperation = 'copy'\nsources = ['a']\n"
     "destinations = ['b']\n",
     "operation = 'copy'"},
    {"file operation flags",
     "@[[task.action]]\ntype = 'file_operation'\nflags = ['no_confirmation', 'no_recursion']\n",
     "flags = [ 'no_confirmation', 'no_recursion' ]"},
    {"file operation unnamed flags", "@[[task.action]]\ntype = 'file_operation'\nflags = 32768\n",
     "flags = 32768"},
    {"directory filter",
     "@[task.trigger]\ntype = 'directory_change'\nnotify_filter = ['size', 'last_write']\n",
     "notify_filter = [ 'size', 'last_write' ]"},
    {"kill", "@[[task.action]]\ntype = 'kill_program'\nprogram = 'xclock'\n", "program = 'xclock'"},
    {"log", "@[[task.action]]\ntype = 'log_to_file'\nfile = 'l.txt'\ntext = 'ran'\n",
     "text = 'ran'"},
    {"window operation", "@[[task.action]]\ntype = 'window_operation'\noperation = 'close'\n",
     "operation = 'close'"},
    {"on error", "@[[task.action]]\ntype = 'on_error'\non_failure = 'run_task'\ntask_id = 3\n",
     "on_failure = 'run_task'"},
    {"script", "@[[task.action]]\ntype = 'script'\nscript = 'x = 1'\n", "script = 'x = 1'"},
    {"system", "@[[task.action]]\ntype = 'system_operation'\noperation = 'power_off'\n",
     "operation = 'power_off'"},
    {"service operation",
     "@[[task.action]]\ntype = 'service_operation'\nservice = 'cron'\noperation = 'stop'\n",
     "operation = 'stop'"},
    {"send keys", "@[[task.action]]\ntype = 'send_keys'\nkeys = 'abc'\n", "keys = 'abc'"},
    {"event log", "@[[task.action]]\ntype = 'event_log'\ntext = 'x'\nevent_id = 4000000000\n",
     "event_id = 4000000000"},
    {"sound", "@[[task.action]]\ntype = 'play_sound'\nfile = 'a.wav'\n", "file = 'a.wav'"},
    {"login", "@[[task.action]]\ntype = 'login'\nuser = 'me'\npassword = 'pw'\n", "password = '<"},
    {"message", "@[[task.action]]\ntype = 'display_message'\nmessage = 'hi'\ntime_out = '1m'\n",
     "time_out = '1m'"},
    {"download", "@[[task.action]]\ntype = 'download'\nurl = 'http://127.0.0.1/x'\n",
     "url = 'http://127.0.0.1/x'"},
    {"hot key", "@hot_key = 'ctrl+alt+F5'\n", "hot_key = 'ctrl+alt+F5'"},
    {"hot key by code", "@hot_key = 'shift+#186'\n", "hot_key = 'shift+#186'"},
    {"hot key of unnamed modifiers", "@hot_key = { code = 65, modifiers = 48 }\n",
     "modifiers = 48"},
    {"schedule hot key", "hot_key = 'ctrl+F12'\n", "hot_key = 'ctrl+F12'"},
    {"task fields",
     "@description = 'nightly'\nenabled = false\nlast_run = 2026-12-01T03:00:00\n"
     "translations = { a = 'b' }\n",
     "description = 'nightly'"},
};

std::string WithTask(std::string text) {
    const std::size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, "[[task]]\nid = 7\n");
    return text;
}

TEST(ScheduleText, EveryTriggerAndActionKindReadsAndWritesBack) {
    const testsupport::IsolatedSettings settings;
    for (const KindCase& kind : kKindCases) {
        SCOPED_TRACE(kind.name);
        // The case's text is imported, exported, and imported again. The two imports must give the
        // same bytes, so text is stable from the second pass on.
        const std::string bytes = Imported(WithTask(kind.toml));
        const std::string text = Exported(bytes);
        // The export may normalise what was written. For example, ['sat', 'sun'] comes back as [
        // 'sun', 'sat' ], and a password comes back starting with "'<" rather than as the clear
        // word.
        EXPECT_NE(text.find(kind.expected), std::string::npos) << text;
        // Because the masked password text must still import to the same bytes, the password cases
        // check that the mask round-trips.
        EXPECT_EQ(testsupport::Hex(Imported(text)), testsupport::Hex(bytes)) << text;
    }
}

// A text that gives `word` to `key` of an object of `type`.
std::string WordCase(std::string_view type, std::string_view key, std::string_view word) {
    // The result is dereferenced without a check, so `type` must be a known type name.
    // EveryOptionWordSurvives asserts this before it calls WordCase.
    const CRuntimeClass* runtimeClass = schedule_text::FindClassByType(type);
    const bool trigger = runtimeClass->IsDerivedFrom(CBaseTrigger::classCBaseTrigger);
    // A trigger is a single table per task, while actions are an array of tables, hence the two
    // headers.
    std::string text = WithTask(trigger ? "@[task.trigger]\n" : "@[[task.action]]\n");
    // Each word is written as a quoted string, including words of flag-set fields. The test
    // expects the export to write those back as a one-element array.
    text += "type = '" + std::string(type) + "'\n" + std::string(key) + " = '" + std::string(word) +
            "'\n";
    // An exit_code trigger without a program table is refused with "missing \"program\"", as
    // kErrorCases shows, so one is added.
    if (type == "exit_code") text += "[task.trigger.program]\ncommand = 'true'\n";
    return text;
}

TEST(ScheduleText, EveryOptionWordSurvives) {
    const testsupport::IsolatedSettings settings;
    for (const std::string_view type :
         {"interval", "exit_code", "service", "window", "process", "file", "disk_space", "program",
          "open", "delay", "file_operation", "window_operation", "on_error", "system_operation",
          "service_operation", "directory_change"}) {
        // Each option word of each listed type is imported, exported and imported again. Both
        // imports must give the same bytes.
        const CRuntimeClass* runtimeClass = schedule_text::FindClassByType(type);
        ASSERT_NE(runtimeClass, nullptr) << type;
        // Fields are looked up for the class itself and for each class that ClassChain returns
        // with it. Words on inherited fields are covered this way too.
        for (const CRuntimeClass* layerClass : schedule_text::ClassChain(*runtimeClass)) {
            // The layer pointer is used without a null check, so every class in the chain must
            // have a layer.
            const auto* layer = schedule_text::FindLayer(layerClass->m_lpszClassName);
            for (const auto& field : layer->fields) {
                for (const auto& word : field.words) {
                    SCOPED_TRACE(std::string(type) + " " + std::string(word.word));
                    const std::string bytes = Imported(WordCase(type, field.key, word.word));
                    const std::string text = Exported(bytes);
                    const std::string quoted = "'" + std::string(word.word) + "'";
                    // A flag-set field exports as an array, for example flags = [ 'no_recursion'
                    // ]. Other fields export as a bare quoted word.
                    const bool flags = field.form == schedule_text::FieldForm::kFlagSet;
                    const std::string line =
                        std::string(field.key) + " = " + (flags ? "[ " + quoted + " ]" : quoted);
                    // If the key is missing from the export, the word is taken to be the default
                    // that export leaves out. Only the byte comparison then checks it.
                    const bool isDefault =
                        text.find(std::string(field.key) + " = ") == std::string::npos;
                    EXPECT_TRUE(isDefault || text.find(line) != std::string::npos) << text;
                    // Compared as raw strings here, unlike the hex comparisons elsewhere.
                    EXPECT_EQ(Imported(text), bytes);
                }
            }
        }
    }
}

struct ErrorCase {
    const char* name;
    const char* toml;
    const char* message;  // the whole message, place first
};

const ErrorCase kErrorCases[] = {
    {"bad weekday", "@[task.trigger]\ntype = 'interval'\nweekdays = ['mon', 'funday']\n",
     "case.toml:5:12: unknown weekday \"funday\": use sun, mon, tue, wed, thu, fri, sat or a "
     "range like mon-fri"},
    {"negative interval", "@[task.trigger]\ntype = 'interval'\nevery = '-10m'\n",
     "case.toml:5:9: negative duration \"-10m\""},
    {"bad duration", "@[task.trigger]\ntype = 'idle'\nidle_time = 'soon'\n",
     "case.toml:5:13: bad duration \"soon\": write it like 10m, 2h, 1d or 1h30m"},
    {"unknown action", "@[[task.action]]\ntype = 'dance'\n",
     "case.toml:4:8: unknown action type \"dance\""},
    {"duplicate id", "@[[task]]\nid = 7\n", "case.toml:3:1: task ID 7 appears twice"},
    {"unknown key", "@colour = 'red'\n", "case.toml:3:1: unknown key \"colour\""},
    {"bad word", "@[task.trigger]\ntype = 'file'\ncondition = 'maybe'\n",
     "case.toml:5:13: unknown \"condition\" value \"maybe\": use one of exists, not_exists, "
     "exists_unlocked, changed, changed_unlocked, accessed"},
    {"unknown schema", "[schemas]\nCTask = 9\n", "case.toml:2:9: no class CTask has schema 9"},
    {"bad flag", "@[[task.action]]\ntype = 'file_operation'\nflags = ['loud']\n",
     "case.toml:5:9: unknown \"flags\" flag \"loud\": use multiple_destinations, silent, "
     "rename_on_collision, no_confirmation, files_only, simple_progress, no_confirm_mkdir, "
     "no_error_ui, no_copy_security, no_recursion, confirm_mouse, want_mapping_handle, allow_undo"},
    {"out of range", "[[task]]\nid = 9999999999\n",
     "case.toml:2:6: \"id\" is out of range (-2147483648 to 2147483647)"},
    {"time zone", "@[task.trigger]\ntype = 'once'\nnext_run = 2027-01-01T08:00:00Z\n",
     "case.toml:5:12: \"next_run\": schedule times are local, leave out the time zone"},
    {"not a table", "@trigger = 3\n", "case.toml:3:11: \"trigger\" must be a table"},
    {"bad hot key", "@hot_key = 'hyper+x'\n",
     "case.toml:3:11: unknown modifier \"hyper\" in hot key \"hyper+x\": use shift, ctrl, alt, "
     "ext"},
    {"exit code without program", "@[task.trigger]\ntype = 'exit_code'\n",
     "case.toml:3:1: missing \"program\""},
};

// `bytes` starts as "untouched" so that any output written by a failing import shows up in the
// last check.
TEST(ScheduleText, BadTextFailsWithItsPlaceAndWritesNothing) {
    for (const ErrorCase& bad : kErrorCases) {
        SCOPED_TRACE(bad.name);
        std::string bytes = "untouched", error;
        // Each case is expected to fail, to produce exactly the listed message, and to leave the
        // output unchanged.
        EXPECT_FALSE(ImportSchedule(WithTask(bad.toml), "case.toml", bytes, error));
        EXPECT_EQ(error, bad.message);
        EXPECT_EQ(bytes, "untouched");
    }
}

TEST(ScheduleText, ASyntaxErrorNamesItsPlace) {
    std::string bytes, error;
    EXPECT_FALSE(ImportSchedule("[[task]]\nid = = 1\n", "case.toml", bytes, error));
    EXPECT_EQ(error.rfind("case.toml:2:", 0), 0u) << error;
}

}  // namespace
