#pragma once
// The parts of COrvdlView, shared by the files that carry out its commands:
// orvdl_view.cpp (building, selection, help), view_actions.cpp,
// view_line_ops.cpp, view_clipboard.cpp, view_run.cpp and view_print.cpp.
#include <QIcon>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "view/orvdl_view.h"

class CMacro;
class CMacroListBox;
class COrvdlDoc;
class MacroLineModel;
class QPlainTextEdit;
class QToolButton;

struct COrvdlView::Impl {
    Impl(COrvdlView& owner, COrvdlDoc& doc) : view(owner), document(doc) {}

    COrvdlView& view;
    COrvdlDoc& document;
    MacroLineModel* model = nullptr;
    CMacroListBox* list = nullptr;
    QPlainTextEdit* helpText = nullptr;
    std::map<int, QAction*> actions;
    // The ok-to-test flag of the selected line's command.
    int okToTest = 0;
    // One level of Undo delete.
    std::string undoText;
    int undoIndex = -1;
    // The macro that runs (Run, Test line or Dump variables), or null.
    CMacro* running = nullptr;
    bool dialogHostLoaded = false;

    // Building (orvdl_view.cpp, view_actions.cpp).
    void BuildLayout();
    void CreateActions();
    void ConnectActions();
    void UpdateActions();

    // Selection and help.
    int Current() const;
    void Select(int row);
    // What every change ends with: help box, actions, current line.
    void AfterChange();
    void UpdateHelp();
    void ShowContextMenu(const QPoint& position);

    // Line operations (view_line_ops.cpp).
    void AddLine();
    void EditLine();
    void DeleteLine();
    void UndoDelete();
    void DuplicateLine();
    void MoveUp();
    void MoveDown();
    void Indent();
    void Unindent();
    void Comment();
    void BlankLine();
    void ManualEdit();
    void ExternalEditor();
    void InsertLines(const std::vector<std::string>& lines, bool append);
    void AddCommandByName(const std::string& name, bool append);
    void LineDropped(int from, int to);

    // Clipboard (view_clipboard.cpp).
    void Copy();
    void Cut();
    void Paste();

    // Running (view_run.cpp).
    void Run();
    void TestLine();
    void DumpVariables();
    // Runs the macro with the running pointer set; false when the view went
    // away during the run (nothing of it may be touched then).
    bool RunGuarded(CMacro& macro, bool wholeMacro);
    void SetRunning(CMacro* macro);

    // Printing and the font (view_print.cpp).
    void Print();
    void ChooseFont();
};
