// Keystroke commands: typing keystroke texts into the focused window or a
// window found by title, from a file, from the last InputBox, with the
// environment's values or the time filled in; the key delay; Caps Lock.
//
// Without a display nothing can be typed: the commands answer FALSE (the
// common library logs why once) and the macro goes on.
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "commands/dispatch.h"
#include "commands/environment_text.h"
#include "commands/file_support.h"
#include "commands/window_support.h"
#include "common/send_keys.h"
#include "common/text_case.h"
#include "engine/ov_engine.h"
#include "platform/atomic_file.h"
#include "platform/display.h"

namespace {

int Type(const std::string& keys) {
    if (!platform::DisplayAvailable()) return 0;
    SendKeys(keys.c_str());
    return 1;
}

int TypeIntoWindow(const std::string& title, const std::string& keys) {
    if (!ActivateLikeUser(FindTitledWindow(title))) return 0;
    return Type(keys);
}

int SendKeysCommand(CommandContext& ctx) {
    return Type(ctx.Param(1));
}

int SendKeysToWindow(CommandContext& ctx) {
    return TypeIntoWindow(ctx.Param(1), ctx.Param(2));
}

int SendInput(CommandContext&) {
    return Type(COVEngine::GetLastInputText());
}

int SendInputToWindow(CommandContext& ctx) {
    return TypeIntoWindow(ctx.Param(1), COVEngine::GetLastInputText());
}

// Each line is typed on its own; the line ends are not.
int SendKeysFromFile(CommandContext& ctx) {
    const std::optional<std::string> path = PathParam(ctx, 1);
    struct stat info {};
    // Only regular files: a FIFO would hold the macro up.
    if (!path || stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    std::string text;
    if (platform::ReadWholeFile(*path, text) != 0) return 0;
    if (!platform::DisplayAvailable()) return 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        SendKeys(line.c_str());
        start = end + 1;
    }
    return 1;
}

int SendEnvironment(CommandContext& ctx) {
    return Type(ExpandEnvironmentReferences(ctx.Param(1)));
}

int SendNow(CommandContext& ctx) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Grows the buffer for long formats; strftime gives 0 for an empty result too.
    std::string text;
    for (std::size_t size = 256; size <= 65536 && text.empty(); size *= 4) {
        std::string buffer(size, '\0');
// The format is the macro's own text; strftime only reads it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        const std::size_t length =
            std::strftime(buffer.data(), buffer.size(), ctx.Param(1).c_str(), &local);
#pragma GCC diagnostic pop
        if (length > 0) text = buffer.substr(0, length);
    }
    if (!platform::DisplayAvailable()) return 0;
    if (!text.empty()) SendKeys(text.c_str());
    return 1;
}

// A negative delay would be a pause of weeks between keys: refused.
int SetSendKeysDelayCommand(CommandContext& ctx) {
    const std::optional<int> ms = ctx.ParamInt(1);
    if (!ms || *ms < 0) return 0;
    return SetSendKeysDelay(static_cast<unsigned>(*ms)) ? 1 : 0;
}

int SetCapsLockCommand(CommandContext& ctx) {
    if (!platform::DisplayAvailable()) return 0;
    SetCapsLock(EqualsNoCase(ctx.Word(1), "On") ? 1 : 0);
    return 1;
}

}  // namespace

void RegisterKeyboardCommands(DispatchTable& table) {
    table.Register(kCmdSendKeys, SendKeysCommand);
    table.Register(kCmdSendKeysToWindow, SendKeysToWindow);
    table.Register(kCmdSendKeysFromFile, SendKeysFromFile);
    table.Register(kCmdSendInput, SendInput);
    table.Register(kCmdSendInputToWindow, SendInputToWindow);
    table.Register(kCmdSendEnvironment, SendEnvironment);
    table.Register(kCmdSendNow, SendNow);
    table.Register(kCmdSetSendKeysDelay, SetSendKeysDelayCommand);
    table.Register(kCmdSetCapsLock, SetCapsLockCommand);
}
