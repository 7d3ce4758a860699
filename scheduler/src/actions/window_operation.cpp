/*
 * Scheduled action that finds a window by its translated title, optionally with wildcards, and
 * activates, maximizes, minimizes, restores, hides, unhides or closes it. m_nActionType indexes
 * kOperationNames for the description and selects the branch in Apply. Run range-checks it against
 * that table before anything else. Run stores kDone or kNotDone, which GetLastResult reports as 0
 * or 1, and logs why when nothing was done.
 */
#include "scheduler/actions/window_operation.h"

#include "actions/action_window.h"
#include "platform/display.h"
#include "platform/window_control.h"

VESK_IMPLEMENT_SERIAL(CWindowOperation, CBaseAction, 2);

namespace {

const char* const kOperationNames[] = {"Activate window", "Maximize window", "Minimize window",
                                       "Restore window",  "Hide window",     "Unhide window",
                                       "Close window"};
// Seven names, so a type is valid only in 0..6; GetDescription and Run check it against this
// count.
constexpr int kOperationCount = sizeof kOperationNames / sizeof kOperationNames[0];

bool Show(HWND window, platform::ShowCommand command) {
    // Success is judged only by ShowWindow returning a value.
    return platform::ShowWindow(window, command).has_value();
}

}  // namespace

std::string CWindowOperation::GetDescription() const {
    if (m_nActionType < 0 || m_nActionType >= kOperationCount) return "Window Operation";
    return std::string(kOperationNames[m_nActionType]) + " \"" + m_strWindowTitle + "\"";
}

std::uint32_t CWindowOperation::GetLastResult() const {
    if (m_dwResult == kNotRun) return kNotRun;
    return m_dwResult == kDone ? 0 : 1;
}

std::string CWindowOperation::GetLastResultAsString() const {
    if (m_dwResult == kNotRun) return "None";
    return m_dwResult == kDone ? "Success" : "Error";
}

void CWindowOperation::Serialize(CArchive& ar) {
    ar.SerializeClass(CBaseAction::classCBaseAction);
    CBaseAction::Serialize(ar);
    ar.Version(2);
    ar.Int(m_nActionType);
    ar.String(m_strWindowTitle);
    // Schema 1 archives have no wildcard flag, so it keeps its current value.
    if (ar.GetObjectSchema(classCWindowOperation) > 1) ar.Int(m_bAllowWildcards);
}

bool CWindowOperation::Apply(HWND window) const {
    switch (m_nActionType) {
        case kActivate:
            // A minimised window is restored first: activating leaves it iconic.
            if (platform::IsWindowMinimized(window)) Show(window, platform::ShowCommand::Normal);
            return platform::ActivateWindow(window);
        case kMaximize:
            return Show(window, platform::ShowCommand::Maximize);
        case kMinimize:
            return Show(window, platform::ShowCommand::Minimize);
        case kRestore:
        // Restore and unhide both show the window normally.
        case kUnhide:
            return Show(window, platform::ShowCommand::Normal);
        case kHide:
            return Show(window, platform::ShowCommand::Hide);
        case kClose:
            return platform::RequestWindowClose(window, true);
        default:
            return false;
    }
}

void CWindowOperation::Run() {
    const std::string title = TranslateString(m_strWindowTitle, false);
    std::string why;
    bool done = false;
    if (m_nActionType < 0 || m_nActionType >= kOperationCount) {
        why = ": no window operation " + std::to_string(m_nActionType);
    } else if (const HWND window = FindActionWindow(title, m_bAllowWildcards != 0);
               window == kNoWindow) {
        why = ": no window \"" + title + "\"";
    } else {
        done = Apply(window);
    }
    m_dwResult = done ? kDone : kNotDone;
    if (!done) LogError("Error during window operation" + why);
}
