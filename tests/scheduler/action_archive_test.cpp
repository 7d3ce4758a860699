// The stored form of the system, service, key, log, sound, login, script and
// message actions: every field survives a schedule, in the documented byte
// layout, and a stored value no run can use fails clearly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/profile.h"
#include "scheduler/actions/display_message.h"
#include "scheduler/actions/login_action.h"
#include "scheduler/actions/nt_event_log.h"
#include "scheduler/actions/play_sound.h"
#include "scheduler/actions/script_action.h"
#include "scheduler/actions/send_keys_action.h"
#include "scheduler/actions/service_operation.h"
#include "scheduler/actions/system_operation_action.h"
#include "scheduler/archive/archive.h"
#include "support/isolated_settings.h"

namespace {

// One action as stored: a name for messages, a factory, and the type and description texts
// expected after the action is read back.
struct StoredCase {
    std::string name;
    std::function<std::unique_ptr<CBaseAction>()> make;
    std::string type;
    std::string description;
};

std::unique_ptr<CBaseAction> Script() {
    auto action = std::make_unique<CScriptAction>();
    action->SetScript("MsgBox \"hi\"\r\nWScript.Quit 3");
    return action;
}

// type and force are stored raw; the cases include an unknown type and out-of-range values to
// check how each is stored and described.
std::unique_ptr<CBaseAction> SystemOperation(int type, int force) {
    auto action = std::make_unique<CSystemOperation>();
    action->SetActionType(type);
    action->SetForce(force);
    return action;
}

std::unique_ptr<CBaseAction> Service(int operation, const std::string& machine) {
    auto action = std::make_unique<CServiceOperation>();
    action->SetServiceName("cups");
    action->SetMachineName(machine);
    action->SetOperation(operation);
    action->SetServiceDisplayName("Printing service");
    return action;
}

std::unique_ptr<CBaseAction> SendKeys(bool fromFile, int initialDelay) {
    auto action = std::make_unique<CSendKeys>();
    action->SetKeysToSend("ab{ENTER}");
    action->SetFileName("/tmp/keys.txt");
    action->SetSendKeysFromFile(fromFile);
    action->SetInitialDelay(initialDelay);
    return action;
}

std::unique_ptr<CBaseAction> EventLog(const std::string& server) {
    auto action = std::make_unique<CNTEventLog>();
    action->SetServer(server);
    action->SetSource("Backup");
    action->SetSeverity(2);
    action->SetCategoryId(0x0102);
    action->SetLogString("disk nearly full");
    action->SetEventId(0x01020304);
    return action;
}

std::unique_ptr<CBaseAction> Sound(const std::string& file) {
    auto action = std::make_unique<CPlaySound>();
    action->SetFileName(file);
    return action;
}

std::unique_ptr<CBaseAction> Login() {
    auto action = std::make_unique<CLogin>();
    action->SetUserName("backup");
    action->SetPassword("s3cret");
    action->SetDomain("HOME");
    action->SetLogonType(3);
    action->SetLogonProvider(1);
    // 7 and -1 appear in the stored layout as 07 00 00 00 and ff ff ff ff.
    action->SetReserved(7, -1);
    return action;
}

std::unique_ptr<CBaseAction> Message(int timeOut) {
    auto action = std::make_unique<CDisplayMessage>();
    action->SetMessage("Backup done.\r\nAll is well.");
    action->SetTimeOut(timeOut);
    return action;
}

// Built fresh on each call. An unknown system type (9) is described only by its type name, and a
// sound with no file is described as a beep.
std::vector<StoredCase> StoredCases() {
    return {
        {"script", Script, "Script", "Run a script"},
        {"reboot", [] { return SystemOperation(2, 1); }, "System Operation", "Reboot"},
        {"shutdown", [] { return SystemOperation(3, 0); }, "System Operation", "Shutdown"},
        {"logoff", [] { return SystemOperation(4, 0); }, "System Operation", "Logoff"},
        {"power off", [] { return SystemOperation(5, 1); }, "System Operation", "Power off"},
        {"no system operation", [] { return SystemOperation(9, 0); }, "System Operation",
         "System Operation"},
        {"start", [] { return Service(0, ""); }, "Service Operation",
         "Start service cups on localhost"},
        {"stop", [] { return Service(1, "printhost"); }, "Service Operation",
         "Stop service cups on printhost"},
        {"pause", [] { return Service(2, ""); }, "Service Operation",
         "Pause service cups on localhost"},
        {"continue", [] { return Service(3, ""); }, "Service Operation",
         "Continue service cups on localhost"},
        {"keys", [] { return SendKeys(false, 250); }, "Send Keys", "Send keys ab{ENTER}"},
        {"key file", [] { return SendKeys(true, 0); }, "Send Keys",
         "Send keys from file /tmp/keys.txt"},
        {"event log", [] { return EventLog("loghost"); }, "Log to an NT event log",
         "Log to NT event log Backup on loghost"},
        {"beep", [] { return Sound(""); }, "Play sound", "Beep"},
        {"sound file", [] { return Sound("/tmp/ding.wav"); }, "Play sound",
         "Play the sound file /tmp/ding.wav"},
        {"login", Login, "Login", "Login the user backup"},
        {"message", [] { return Message(30); }, "Display Message", "Display a message"},
    };
}

// Loaded back, each action writes the very bytes it was read from, keeps
// its texts, and has not run.
TEST(ActionArchive, EveryFieldSurvivesASchedule) {
    for (const StoredCase& c : StoredCases()) {
        std::unique_ptr<CBaseAction> original = c.make();
        // Suspend is set to a value other than the default, so the base data is also proven to
        // survive the round trip.
        original->SetSuspend(1);
        const std::string bytes = WriteArchiveObject(*original);
        std::string error;
        std::unique_ptr<CObject> loaded =
            ReadArchiveObject(bytes, CBaseAction::classCBaseAction, error);
        ASSERT_TRUE(loaded) << c.name << ": " << error;
        auto* action = dynamic_cast<CBaseAction*>(loaded.get());
        ASSERT_NE(action, nullptr) << c.name;
        // Writing the read-back action again must reproduce the same bytes, so a field that was
        // dropped or reset to its default would show here.
        EXPECT_EQ(WriteArchiveObject(*action), bytes) << c.name;
        EXPECT_EQ(action->GetTypeAsString(), c.type) << c.name;
        EXPECT_EQ(action->GetDescription(), c.description) << c.name;
        EXPECT_EQ(action->IsSuspend(), 1) << c.name;
        EXPECT_EQ(action->GetLastResultAsString(), "None") << c.name;
        // A clone must store the same bytes as the action it was cloned from. The loop that
        // follows tries every proper prefix of the bytes, so the work grows with the square of the
        // record length.
        EXPECT_EQ(WriteArchiveObject(*action->Clone()), bytes) << c.name;
        // Every field is needed: a schedule cut short anywhere is refused.
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
            EXPECT_FALSE(
                ReadArchiveObject(bytes.substr(0, cut), CBaseAction::classCBaseAction, error))
                << c.name << " cut at " << cut;
    }
}

// The fields follow the base data in the documented order and widths.
TEST(ActionArchive, FieldsAreStoredInTheirOrder) {
    // Integers are stored as 32-bit little-endian values, so 5 becomes 05 00 00 00.
    const std::string system = WriteArchiveObject(*SystemOperation(5, 1));
    // ... version 1, ActionType 5, Force 1: three 32-bit integers at the end.
    EXPECT_EQ(system.substr(system.size() - 12), std::string("\x01\0\0\0\x05\0\0\0\x01\0\0\0", 12));

    const std::string keys = WriteArchiveObject(*SendKeys(true, 258));
    // Strings carry a one-byte length prefix: 0x09 is the 9 characters of "ab{ENTER}" and 0x0d the
    // 13 of "/tmp/keys.txt". Each prefix is a separate literal because a following hex digit such
    // as "a" would otherwise become part of the escape. The delay 258 = 0x0102 is stored as 02 01
    // 00 00.
    const std::string keysTail = std::string("\x01\0\0\0", 4) +
                                 "\x09"
                                 "ab{ENTER}" +
                                 "\x0d"
                                 "/tmp/keys.txt" +
                                 std::string("\x01\0\0\0\x02\x01\0\0", 8);
    EXPECT_EQ(keys.substr(keys.size() - keysTail.size()), keysTail);

    const std::string event = WriteArchiveObject(*EventLog("h"));
    // Severity 2 and category 0x0102 are stored in 16 bits each (02 00, 02 01), and the event id
    // 0x01020304 in 32 bits as 04 03 02 01.
    const std::string eventTail = std::string("\x01\0\0\0", 4) +
                                  "\x01"
                                  "h"
                                  "\x06"
                                  "Backup" +
                                  std::string("\x02\0\x02\x01", 4) +
                                  "\x10"
                                  "disk nearly full" +
                                  std::string("\x04\x03\x02\x01", 4);
    EXPECT_EQ(event.substr(event.size() - eventTail.size()), eventTail);

    const std::string login = WriteArchiveObject(*Login());
    // Logon type 3, provider 1 and the two reserved values 7 and -1 follow the three
    // length-prefixed strings, each as a 32-bit value.
    const std::string loginTail = std::string("\x01\0\0\0", 4) +
                                  "\x06"
                                  "backup"
                                  "\x06"
                                  "s3cret"
                                  "\x04"
                                  "HOME" +
                                  std::string("\x03\0\0\0\x01\0\0\0\x07\0\0\0\xff\xff\xff\xff", 16);
    EXPECT_EQ(login.substr(login.size() - loginTail.size()), loginTail);

    const std::string service = WriteArchiveObject(*Service(2, "m"));
    // A service record has version 2, followed by the name, the machine, the 32-bit operation 2
    // and the 16-character display name.
    const std::string tail = std::string("\x02\0\0\0", 4) +
                             "\x04"
                             "cups"
                             "\x01"
                             "m" +
                             std::string("\x02\0\0\0", 4) +
                             "\x10"
                             "Printing service";
    EXPECT_EQ(service.substr(service.size() - tail.size()), tail);
}

// A service action stored before the display name was added loads with an
// empty one.
TEST(ActionArchive, AnOlderServiceRecordHasNoDisplayName) {
    auto stored = std::make_unique<CServiceOperation>();
    stored->SetServiceName("cups");
    std::string bytes = WriteArchiveObject(*stored);
    const std::string name = "CServiceOperation";
    // A class record is 0xFFFF, a 16-bit schema and a 16-bit name length, then the name. So the
    // byte four before the name is the low byte of the schema, which is 2 here.
    const std::size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes[at - 4], '\x02');
    // Schema 1 makes the reader stop before the display name.
    bytes[at - 4] = '\x01';
    bytes.pop_back();  // the empty display name's length byte
    std::string error;
    std::unique_ptr<CObject> loaded =
        ReadArchiveObject(bytes, CBaseAction::classCBaseAction, error);
    ASSERT_TRUE(loaded) << error;
    auto* service = dynamic_cast<CServiceOperation*>(loaded.get());
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetServiceName(), "cups");
    EXPECT_EQ(service->GetServiceDisplayName(), "");
}

// Stored values that no run can use end the run with a failure and a log
// line, before anything is asked of the system.
TEST(ActionArchive, AbsurdStoredValuesFailClearly) {
    // Settings are isolated so that the error log goes to a file of this test's own.
    testsupport::IsolatedSettings settings;
    const std::string log = settings.Dir().File("error.log");
    ASSERT_TRUE(WriteProfileString("System", "ErrorLog", log));
    struct Case {
        std::string name;
        std::function<std::unique_ptr<CBaseAction>()> make;
        std::string logged;
    };
    // Each case stores a value that can never run. The logged text is matched as a substring, so
    // only the telling part of the line is given.
    const std::vector<Case> cases = {
        {"system type", [] { return SystemOperation(-7, 0); }, "No specified system operation"},
        {"service operation", [] { return Service(42, ""); },
         "Error running service opertion. Error: no service operation of type 42"},
        {"service name",
         [] {
             auto action = Service(0, "");
             static_cast<CServiceOperation&>(*action).SetServiceName("a b;c");
             return action;
         },
         "is not a service name"},
        {"remote machine", [] { return Service(1, "printhost.example"); },
         "cannot be controlled from here"},
        {"negative message time-out", [] { return Message(-1); },
         "the time-out of -1 seconds is out of range"},
        {"negative key delay", [] { return SendKeys(false, -5); },
         "the initial delay of -5 ms is out of range"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBaseAction> action = c.make();
        // Each action is run directly, with no scheduler around it.
        action->Run();
        // The message action keeps the base result: only its text shows.
        if (!dynamic_cast<CDisplayMessage*>(action.get()))
            EXPECT_NE(action->GetLastResult(), 0u) << c.name;
        EXPECT_EQ(action->GetLastResultAsString(), "Error") << c.name;
        // The log is shared by all cases and never cleared, so each lookup also searches the lines
        // of earlier cases.
        EXPECT_NE(testsupport::ReadFile(log).find(c.logged), std::string::npos)
            << c.name << "\n"
            << testsupport::ReadFile(log);
    }
}

}  // namespace
