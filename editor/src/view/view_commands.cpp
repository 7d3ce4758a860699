/*
 * Holds the table of view commands: for each one its number, its menu text with an & accelerator,
 * its shortcut keys and its button tooltip. The table is built on the first call and shared by
 * reference afterwards. CreateActions walks it to make one action per entry, so the table's order
 * is the menu order. An entry with an empty tooltip gets no button.
 */
#include "view/view_commands.h"

namespace {

// Lets each entry write its keys inline; Keys({}) gives a command with no shortcut.
QList<QKeySequence> Keys(std::initializer_list<QKeySequence> keys) {
    return QList<QKeySequence>(keys);
}

}  // namespace

const QList<ViewCommand>& ViewCommands() {
    // The function-local static is built once, on first use, and the returned reference stays
    // valid for the rest of the program.
    static const QList<ViewCommand> commands = {
        {kIdAddLine, "&Add Line", Keys({Qt::Key_Insert, Qt::CTRL | Qt::Key_A}), "Add (Insert)"},
        {kIdEditLine, "&Edit Line",
         Keys({Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2, Qt::CTRL | Qt::Key_E}), "Edit (Enter)"},
        {kIdDeleteLine, "&Delete Line", Keys({Qt::Key_Delete, Qt::CTRL | Qt::Key_D}),
         "Delete (Delete)"},
        {kIdDuplicateLine, "Duplic&ate Line", Keys({Qt::CTRL | Qt::SHIFT | Qt::Key_A}),
         "Duplicate (Ctrl+Shift+A)"},
        {kIdUndoDelete, "&Undo Delete", Keys({Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace}),
         "Undo Delete (Ctrl+Z)"},
        {kIdCut, "Cu&t", Keys({Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete}), ""},
        {kIdCopy, "&Copy", Keys({Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}), ""},
        {kIdPaste, "&Paste", Keys({Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}), ""},
        {kIdMoveUp, "Move &Up", Keys({Qt::Key_F7, Qt::ALT | Qt::Key_U}), "Move Up (F7)"},
        {kIdMoveDown, "Move Do&wn", Keys({Qt::Key_F8, Qt::ALT | Qt::Key_W}), "Move Down (F8)"},
        {kIdIndent, "&Indent", Keys({Qt::CTRL | Qt::Key_Right}), "Indent (Ctrl+Right)"},
        {kIdUnindent, "&Unindent", Keys({Qt::CTRL | Qt::Key_Left}), "Unindent (Ctrl+Left)"},
        {kIdComment, "Co&mment", Keys({Qt::CTRL | Qt::Key_M}), "Comment (Ctrl+M)"},
        {kIdBlankLine, "&Blank Line", Keys({Qt::CTRL | Qt::Key_B}), "Blank (Ctrl+B)"},
        {kIdLabel, "L&abel", Keys({}), ""},
        {kIdManualEdit, "&Manual Edit", Keys({Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}),
         ""},
        {kIdExternalEditor, "E&xternal Editor", Keys({Qt::CTRL | Qt::SHIFT | Qt::Key_E}), ""},
        {kIdRun, "&Run", Keys({Qt::CTRL | Qt::Key_R}), "Run (Ctrl+R)"},
        {kIdTestLine, "&Test Line", Keys({Qt::CTRL | Qt::Key_T}), "Test line (Ctrl+T)"},
        {kIdDumpVariables, "Dump &Variables", Keys({Qt::CTRL | Qt::SHIFT | Qt::Key_D}),
         "Dump Variables (Ctrl+Shift+D)"},
        {kIdFont, "&Font...", Keys({}), ""},
        {kIdPrint, "&Print...", Keys({Qt::CTRL | Qt::Key_P}), ""},
    };
    return commands;
}
