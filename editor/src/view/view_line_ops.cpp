// The line commands of the view. Each works on the document's lines through
// the model (which sets the modified flag) and ends with AfterChange.
#include <QMessageBox>

#include "app/external_editor.h"
#include "document/orvdl_doc.h"
#include "engine/catalogue.h"
#include "view/command_dialog.h"
#include "view/line_edits.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"
#include "view/manual_edit_dialog.h"
#include "view/orvdl_view_impl.h"

namespace {

// The text of the comment line appended when Comment runs with no line selected.
constexpr const char* kNewComment = "// comment";
// Appended to a command that takes no parameters, unless that command sheds its braces.
constexpr const char* kNoParameters = "()";

const std::string& LineAt(const MacroLineModel& model, int row) {
    return model.Lines()[static_cast<std::size_t>(row)];
}

// True when the command takes no parameter at all (nothing to ask).
bool TakesNoParameters(const OV_COMMAND& command) {
    // Only parameter slots 1 to 3 are checked; the result is true when none of them is supported.
    return !command.IsSupported(1) && !command.IsSupported(2) && !command.IsSupported(3);
}

}  // namespace

// Appending, having no selection or having an empty macro puts the lines at the end without
// indent. Otherwise they go in before the selected row, with that place's insertion indent. The
// last inserted line is then selected: two lines at row 3 occupy rows 3 and 4, and row 4 is
// selected.
void COrvdlView::Impl::InsertLines(const std::vector<std::string>& lines, bool append) {
    if (lines.empty()) return;
    const int row = Current();
    if (append || row < 0 || model->LineCount() == 0) {
        model->InsertLines(model->LineCount(), lines);
    } else {
        const std::string indent = InsertionIndent(model->Lines(), row);
        std::vector<std::string> indented;
        indented.reserve(lines.size());
        for (const std::string& line : lines) indented.push_back(indent + line);
        model->InsertLines(row, indented);
    }
    const int last =
        append || row < 0 ? model->LineCount() - 1 : row + static_cast<int>(lines.size()) - 1;
    Select(last);
    AfterChange();
}

void COrvdlView::Impl::AddCommandByName(const std::string& name, bool append) {
    // An empty name finds no command, so the command box opens with nothing chosen.
    const OV_COMMAND* command = name.empty() ? nullptr : GetCommandByName(name);
    if (command && TakesNoParameters(*command)) {
        // A command with no parameters is inserted directly, without opening the box.
        InsertLines({std::string(command->name) + (command->ShedBraces() ? "" : kNoParameters)},
                    append);
        return;
    }
    const std::string chosen = command ? command->name : std::string();
    if (const auto line = AskForCommandLine(&view, chosen, {}, LabelsOf(model->Lines())))
        InsertLines({*line}, append);
}

void COrvdlView::Impl::AddLine() {
    AddCommandByName({}, false);
}

void COrvdlView::Impl::EditLine() {
    const int row = Current();
    if (row < 0) return;
    const std::string& line = LineAt(*model, row);
    // The box sees the command without its indent; the result gets the same number of leading
    // blanks back, written as spaces.
    const std::size_t blanks = CountLeadingBlanks(line);
    const auto edited = AskForCommandLine(&view, {}, line.substr(blanks), LabelsOf(model->Lines()));
    // If the selection moved while the box was open, the edit is dropped rather than written over
    // another line.
    if (!edited || Current() != row) return;
    model->ReplaceLine(row, std::string(blanks, ' ') + *edited);
    Select(row);
    AfterChange();
}

void COrvdlView::Impl::ManualEdit() {
    // An empty macro first gets an empty line, so there is a line to edit; with no selection, the
    // last line is edited.
    if (model->LineCount() == 0) model->InsertLines(0, {std::string()});
    if (Current() < 0) Select(model->LineCount() - 1);
    const int row = Current();
    const auto edited = AskForMacroLine(&view, LineAt(*model, row));
    // The row is checked again because the line count may have shrunk while the box was open.
    if (edited && row < model->LineCount()) model->ReplaceLine(row, *edited);
    Select(row);
    AfterChange();
}

void COrvdlView::Impl::DeleteLine() {
    const int row = Current();
    if (row < 0) return;
    // Only one level of undo is kept: each delete overwrites the saved line.
    undoText = LineAt(*model, row);
    undoIndex = row;
    model->RemoveLine(row);
    // The selection stays at the same index, or moves to the new last line; if the list is now
    // empty, nothing is selected here.
    if (model->LineCount() > 0) Select(std::min(row, model->LineCount() - 1));
    AfterChange();
}

void COrvdlView::Impl::UndoDelete() {
    if (undoIndex < 0) return;
    // The index is clamped to the current size: if undoIndex is 7 but only 5 lines remain, the
    // line returns at index 5, the end.
    const int row = std::min(undoIndex, model->LineCount());
    model->InsertLines(row, {undoText});
    undoText.clear();
    undoIndex = -1;
    Select(row);
    AfterChange();
}

void COrvdlView::Impl::DuplicateLine() {
    const int row = Current();
    if (row < 0) return;
    // A copy goes in at the row, so the selection stays on one of the two identical lines.
    model->InsertLines(row, {LineAt(*model, row)});
    Select(row);
    AfterChange();
}

void COrvdlView::Impl::MoveUp() {
    const int row = Current();
    if (row <= 0) return;
    model->MoveLine(row, row - 1);
    Select(row - 1);
    AfterChange();
}

void COrvdlView::Impl::MoveDown() {
    const int row = Current();
    // The last line cannot move down, and with no selection nothing moves.
    if (row < 0 || row >= model->LineCount() - 1) return;
    model->MoveLine(row, row + 1);
    Select(row + 1);
    AfterChange();
}

void COrvdlView::Impl::LineDropped(int from, int to) {
    model->MoveLine(from, to);
    Select(to);
    AfterChange();
}

void COrvdlView::Impl::Indent() {
    const int row = Current();
    if (row < 0) return;
    model->ReplaceLine(row, IndentLine(LineAt(*model, row)));
    // The line count does not change, so the selection stays put without a Select call.
    AfterChange();
}

void COrvdlView::Impl::Unindent() {
    const int row = Current();
    if (row < 0) return;
    model->ReplaceLine(row, UnindentLine(LineAt(*model, row)));
    AfterChange();
}

void COrvdlView::Impl::Comment() {
    const int row = Current();
    // With no selection, a new comment line is appended and selected; otherwise the selected
    // line's comment is toggled.
    if (row < 0) {
        model->InsertLines(model->LineCount(), {kNewComment});
        Select(model->LineCount() - 1);
    } else {
        model->ReplaceLine(row, ToggleComment(LineAt(*model, row)));
    }
    AfterChange();
}

void COrvdlView::Impl::BlankLine() {
    const int row = Current();
    if (row < 0) return;
    // The blank line goes in above the selected line, and the selection moves to it.
    model->InsertLines(row, {std::string()});
    Select(row);
    AfterChange();
}

void COrvdlView::Impl::ExternalEditor() {
    // The document must be saved first; if the save does not happen, nothing starts. The lines are
    // unchanged here, so AfterChange is not called.
    if (model->LineCount() == 0 || !document.SaveBeforeExternalEdit(&view)) return;
    std::string error;
    if (!StartExternalEditor(document.GetPathName().toStdString(), &error))
        QMessageBox::warning(&view, QStringLiteral("External Editor"),
                             QString::fromStdString(error));
}
