#pragma once
// The seven toolbars of the main window and the commands that add one macro
// command by name (toolbar buttons and the Commands menu).
#include <array>
#include <vector>

// A toolbar or menu entry that adds the command `name` at the current line.
struct AddCommandEntry {
    int id;
    const char* name;
};
// Adds the e-mail lines (a wizard of its own).
inline constexpr int kIdSendEmailWizard = 32869;

struct ToolbarSpec {
    const char* title;  // ten characters, as the bar names itself
    int controlId;
    bool shownOnFirstRun;
    bool shownLater;
    std::vector<int> commandIds;  // add-command ids; the Main bar has its own
};

inline constexpr int kMainToolbarId = 800;
inline constexpr std::size_t kToolbarCount = 7;

const std::array<ToolbarSpec, kToolbarCount>& Toolbars();
// Every add-command id with its command name.
const std::vector<AddCommandEntry>& AddCommandEntries();
// The command name of an add-command id; null when it is none.
const char* AddCommandName(int id);
