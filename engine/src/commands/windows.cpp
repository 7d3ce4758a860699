// Window commands: activate, close, quit, minimise, maximise, restore, find,
// the active-window tests, the window list, the waits, the search switches
// and the engine's own window.
#include <unistd.h>

#include <string>
#include <vector>

#include "commands/dispatch.h"
#include "commands/window_support.h"
#include "common/text_case.h"
#include "engine/macro_errors.h"
#include "engine/ov_engine.h"
#include "platform/display.h"
#include "platform/window_control.h"

namespace {

// The snapshot of GetFirstWindow, walked by GetNextWindow.
struct WindowList : MacroFamilyState {
    // Holds only titled windows that have no owner and pass the visibility filter. index is the
    // position of the title handed out last, and GetFirstWindow has already handed out position 0.
    std::vector<std::string> titles;
    std::size_t index = 0;
};

// A title that matches no window gives kNoWindow, which ActivateLikeUser answers with false, so
// the result is 0.
int ActivateWindow(CommandContext& ctx) {
    return ActivateLikeUser(FindTitledWindow(ctx.Param(1))) ? 1 : 0;
}

int CloseWindow(CommandContext& ctx) {
    return platform::RequestWindowClose(FindTitledWindow(ctx.Param(1)), true) ? 1 : 0;
}

// QuitProgram differs from CloseWindow only in the flag passed to RequestWindowClose.
int QuitProgram(CommandContext& ctx) {
    return platform::RequestWindowClose(FindTitledWindow(ctx.Param(1)), false) ? 1 : 0;
}

// The answer of a show command: whether the window was visible before.
int Show(CommandContext& ctx, platform::ShowCommand command) {
    // With no first parameter, or an empty one, the command acts on the foreground window.
    const HWND window = WindowOrForeground(ctx, 1);
    if (window == kNoWindow) return 0;
    const std::optional<bool> wasVisible = platform::ShowWindow(window, command);
    // When ShowWindow gives no answer, the result counts as 0, the same as a window that was
    // hidden before.
    return wasVisible.value_or(false) ? 1 : 0;
}

int MinimizeWindow(CommandContext& ctx) {
    return Show(ctx, platform::ShowCommand::Minimize);
}
int MaximizeWindow(CommandContext& ctx) {
    return Show(ctx, platform::ShowCommand::Maximize);
}
int NormalizeWindow(CommandContext& ctx) {
    return Show(ctx, platform::ShowCommand::Normal);
}

int FindWindow(CommandContext& ctx) {
    // This only tests whether a window exists; no window is changed.
    return FindTitledWindow(ctx.Param(1)) != kNoWindow ? 1 : 0;
}

// The foreground window's title; nothing when there is no foreground window
// (or it has just gone).
std::optional<std::string> ForegroundTitle() {
    const HWND active = platform::ActiveWindow();
    if (active == kNoWindow) return std::nullopt;
    return platform::ReadWindowTitle(active);
}

int WindowActive(CommandContext& ctx) {
    const std::optional<std::string> title = ForegroundTitle();
    // The title is compared exactly, case included, with std::string equality. The search switches
    // that FindTitledWindow applies are not used here.
    return title && *title == ctx.Param(1) ? 1 : 0;
}

int GetActiveWindow(CommandContext& ctx) {
    const std::optional<std::string> title = ForegroundTitle();
    if (!title) return 0;
    // When there is no foreground window, the variable named by parameter 1 is left unchanged.
    COVEngine::SaveVariable(ctx.Param(1), *title);
    return 1;
}

int GetFirstWindow(CommandContext& ctx) {
    // The state belongs to the macro and persists between commands, which is how GetNextWindow
    // continues this walk.
    WindowList& list = ctx.macro.FamilyState<WindowList>();
    const std::string& filter = ctx.Param(2);
    // The filter is matched without regard to case. Any other value, or none, leaves both flags
    // false and keeps every window.
    const bool onlyVisible = EqualsNoCase(filter, "Visible");
    const bool onlyInvisible = EqualsNoCase(filter, "Invisible");
    // The list is reset even when no window qualifies, so a GetNextWindow that follows returns 0.
    list.titles.clear();
    list.index = 0;
    for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows()) {
        if (window.owner != kNoWindow || window.title.empty()) continue;
        if ((onlyVisible && !window.visible) || (onlyInvisible && window.visible)) continue;
        list.titles.push_back(window.title);
    }
    // When no window qualifies, the variable is left unchanged.
    if (list.titles.empty()) return 0;
    COVEngine::SaveVariable(ctx.Param(1), list.titles[0]);
    return 1;
}

// Never walks past the end, however often it is called.
int GetNextWindow(CommandContext& ctx) {
    WindowList& list = ctx.macro.FamilyState<WindowList>();
    // Example with three titles: the calls move index from 0 to 1 and then to 2. The next call
    // finds 2 + 1 >= 3, sets index to 3 and returns 0, and every later call does the same.
    if (list.index + 1 >= list.titles.size()) {
        list.index = list.titles.size();
        return 0;
    }
    ++list.index;
    COVEngine::SaveVariable(ctx.Param(1), list.titles[list.index]);
    return 1;
}

// A missing limit means no limit.
std::optional<int> Seconds(const CommandContext& ctx) {
    // When ParamInt gives no value, both waits below return 0 without waiting.
    return ctx.ParamCount() >= 2 ? ctx.ParamInt(2) : -1;
}

// Without a display no window can ever appear: no waiting, however long the
// limit.
int WaitForWindow(CommandContext& ctx) {
    const std::optional<int> seconds = Seconds(ctx);
    if (!seconds || !platform::DisplayAvailable()) return 0;
    // The last argument selects the wait: 1 waits for the window to appear, 0 for it to close. The
    // macro's wait result becomes the command's answer.
    return ctx.macro.WaitForWindow(ctx.Param(1), *seconds, 1);
}

int WaitForWindowToClose(CommandContext& ctx) {
    const std::optional<int> seconds = Seconds(ctx);
    // Unlike the wait for a window to appear, this one runs whether or not a display is available.
    return seconds ? ctx.macro.WaitForWindow(ctx.Param(1), *seconds, 0) : 0;
}

int SetWindowSearchOption(CommandContext& ctx) {
    struct Option {
        const char* keyword;
        void (*set)(int);
        int on;
    };
    // Each switch has an on keyword and an off keyword. Word 1 is matched without regard to case,
    // and the first match sets that switch.
    static const Option kOptions[] = {
        {"IncludeChildren", COVEngine::SetChildWindowSearches, 1},
        {"ExcludeChildren", COVEngine::SetChildWindowSearches, 0},
        {"EnableWildcards", COVEngine::SetWildcardSearches, 1},
        {"DisableWildcards", COVEngine::SetWildcardSearches, 0},
        {"EnableRegExWildcards", COVEngine::SetRegularExpressionWildcards, 1},
        {"DisableRegExWildcards", COVEngine::SetRegularExpressionWildcards, 0},
    };
    for (const Option& option : kOptions) {
        if (!EqualsNoCase(ctx.Word(1), option.keyword)) continue;
        option.set(option.on);
        return 1;
    }
    // Any keyword outside the table fails the command with kMacroErrorUnknownDefinition.
    return ctx.Fail(kMacroErrorUnknownDefinition);
}

// The first titled top-level window without owner that this process shows.
int GetOrvandelWindow(CommandContext& ctx) {
    std::string title;
    // Windows are matched by comparing the process id of their owning process with this process's
    // getpid().
    const auto self = static_cast<unsigned long>(getpid());
    for (const platform::TopLevelWindow& window : platform::ListTopLevelWindows()) {
        if (window.owner != kNoWindow || window.title.empty()) continue;
        if (platform::WindowProcessId(window.id) != self) continue;
        title = window.title;
        break;
    }
    // When no window matches, the variable receives an empty string and the command still answers
    // 1.
    COVEngine::SaveVariable(ctx.Param(1), title);
    return 1;
}

}  // namespace

void RegisterWindowsCommands(DispatchTable& table) {
    table.Register(kCmdActivateWindow, ActivateWindow);
    table.Register(kCmdCloseWindow, CloseWindow);
    table.Register(kCmdQuitProgram, QuitProgram);
    table.Register(kCmdMinimizeWindow, MinimizeWindow);
    table.Register(kCmdMaximizeWindow, MaximizeWindow);
    table.Register(kCmdNormalizeWindow, NormalizeWindow);
    table.Register(kCmdFindWindow, FindWindow);
    table.Register(kCmdWindowActive, WindowActive);
    table.Register(kCmdGetActiveWindow, GetActiveWindow);
    table.Register(kCmdGetFirstWindow, GetFirstWindow);
    table.Register(kCmdGetNextWindow, GetNextWindow);
    table.Register(kCmdWaitForWindow, WaitForWindow);
    table.Register(kCmdWaitForWindowToClose, WaitForWindowToClose);
    table.Register(kCmdSetWindowSearchOption, SetWindowSearchOption);
    table.Register(kCmdGetOrvandelWindow, GetOrvandelWindow);
}
