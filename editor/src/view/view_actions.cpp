// The view's commands as actions: made once, connected to the operations,
// and enabled by the state of the list, the undo buffer, the clipboard and
// the run.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <functional>

#include "view/button_icons.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"
#include "view/orvdl_view_impl.h"
#include "view/view_commands.h"

namespace {

// Null mime data counts as no text, so Paste stays disabled.
bool ClipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// The commands that show a box, a dialog or a run; ConnectActions queues their handlers.
bool OpensAWindow(int id) {
    switch (id) {
        case kIdAddLine:
        case kIdEditLine:
        case kIdLabel:
        case kIdManualEdit:
        case kIdExternalEditor:
        case kIdRun:
        case kIdTestLine:
        case kIdDumpVariables:
        case kIdFont:
        case kIdPrint:
            return true;
        default:
            return false;
    }
}

}  // namespace

void COrvdlView::Impl::CreateActions() {
    for (const ViewCommand& command : ViewCommands()) {
        // The view is the action's parent and owns it.
        auto* action = new QAction(QString::fromLatin1(command.menuText), &view);
        action->setShortcuts(command.keys);
        // The keys work only while the focus is in the view or its children, so Delete pressed in
        // another pane does not delete a macro line.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setIcon(CommandIcon(command.id, *view.style()));
        // With an empty tooltip, Qt's default tooltip (the menu text) is left in place.
        if (*command.tooltip) action->setToolTip(QString::fromLatin1(command.tooltip));
        // The command number is stored on the action so that code holding only the action can
        // recover it.
        action->setData(command.id);
        // Adding the action to the view makes its shortcuts work even when it appears in no menu.
        view.addAction(action);
        actions[command.id] = action;
    }
}

void COrvdlView::Impl::ConnectActions() {
    // Each of the 22 commands in ViewCommands has a handler here; an id with no made action would
    // make actions.at() throw.
    const std::map<int, std::function<void()>> handlers = {
        {kIdAddLine, [this] { AddLine(); }},
        {kIdEditLine, [this] { EditLine(); }},
        {kIdDeleteLine, [this] { DeleteLine(); }},
        {kIdDuplicateLine, [this] { DuplicateLine(); }},
        {kIdUndoDelete, [this] { UndoDelete(); }},
        {kIdCut, [this] { Cut(); }},
        {kIdCopy, [this] { Copy(); }},
        {kIdPaste, [this] { Paste(); }},
        {kIdMoveUp, [this] { MoveUp(); }},
        {kIdMoveDown, [this] { MoveDown(); }},
        {kIdIndent, [this] { Indent(); }},
        {kIdUnindent, [this] { Unindent(); }},
        {kIdComment, [this] { Comment(); }},
        {kIdBlankLine, [this] { BlankLine(); }},
        {kIdLabel, [this] { AddCommandByName("Label", false); }},
        {kIdManualEdit, [this] { ManualEdit(); }},
        {kIdExternalEditor, [this] { ExternalEditor(); }},
        {kIdRun, [this] { Run(); }},
        {kIdTestLine, [this] { TestLine(); }},
        {kIdDumpVariables, [this] { DumpVariables(); }},
        {kIdFont, [this] { ChooseFont(); }},
        {kIdPrint, [this] { Print(); }},
    };
    for (const auto& [id, handler] : handlers) {
        // A command that opens a window (a box, a run with its dialogs) starts
        // once the key that chose it is handled: a key pressed in that window
        // would otherwise be taken for the same shortcut again.
        const Qt::ConnectionType connection =
            OpensAWindow(id) ? Qt::QueuedConnection : Qt::AutoConnection;
        QObject::connect(actions.at(id), &QAction::triggered, &view, handler, connection);
    }
    // A clipboard change can enable or disable Paste, so the enabled states are recomputed.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &view,
                     [this] { UpdateActions(); });
}

void COrvdlView::Impl::UpdateActions() {
    const int row = Current();
    const int count = model->LineCount();
    const bool selected = row >= 0;
    const bool runs = running != nullptr;
    // The rules by example: Move Up needs row > 0, which also excludes -1; with 5 lines, Move Down
    // is off at row 4. Comment stays on because with no selection it appends a new comment line.
    const std::map<int, bool> enabled = {
        {kIdAddLine, true},
        {kIdEditLine, selected},
        {kIdDeleteLine, selected},
        {kIdDuplicateLine, selected},
        {kIdUndoDelete, undoIndex >= 0},
        {kIdCut, selected},
        {kIdCopy, selected},
        {kIdPaste, ClipboardHoldsText()},
        {kIdMoveUp, row > 0},
        {kIdMoveDown, selected && row < count - 1},
        {kIdIndent, selected},
        {kIdUnindent, selected},
        {kIdComment, true},
        {kIdBlankLine, selected},
        {kIdLabel, true},
        {kIdManualEdit, selected && !runs},
        {kIdExternalEditor, count > 0 && !runs},
        // While a macro runs, Run stops it.
        {kIdRun, selected || runs},
        {kIdTestLine, selected && okToTest != 0 && !runs},
        {kIdDumpVariables, !runs},
        {kIdFont, true},
        {kIdPrint, true},
    };
    // Disabling an action also greys out its button and its menu entries, since they share the
    // action.
    for (const auto& [id, on] : enabled) actions.at(id)->setEnabled(on);
}
