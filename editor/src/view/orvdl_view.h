#pragma once
// COrvdlView: the right-hand pane of the main window. The macro as a list
// of lines (CMacroListBox), the row of 14 line buttons above it and the help
// box below. Every editing operation works on the document's lines and sets
// its modified flag; the view also runs the macro on the GUI thread, tests
// one line, dumps the variables and prints.
//
// Each command of the view (its menu entries, keys, buttons) is one QAction
// made here, identified by its command number (view_commands.h); the main
// window puts the same actions in its menus and toolbars.
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class COrvdlDoc;
class QAction;
class QFont;

class COrvdlView : public QWidget {
    Q_OBJECT

  public:
    explicit COrvdlView(COrvdlDoc& document, QWidget* parent = nullptr);
    ~COrvdlView() override;

    // The action of a view command (kIdAddLine...), or null.
    QAction* Action(int commandId) const;

    // The document's lines were replaced: refill, select line 1, show its
    // help, report the current line.
    void OnUpdate();

    // Adds a command by its name as the toolbars and the browser do.
    void AddCommandByName(const std::string& name, bool append = false);
    // Inserts lines by the insertion rule.
    void InsertLines(const std::vector<std::string>& lines, bool append);
    // The help box shows this string (a string id of the help texts).
    void ShowHelpString(std::uint32_t stringId);

    // Loads a macro file into the document itself (the QuickStart sample)
    // and runs it; false (after "Error loading <path>") when it cannot.
    bool LoadAndRun(const QString& path);

    bool IsMacroRunning() const;
    // Asks the running macro to stop after its current line.
    void StopRunningMacro();

    // The five colours or the font changed in the settings.
    void ReloadColors();
    void ReloadFont();

    // Writes the macro as a PDF file (the Print command asks for the name);
    // false with `error` saying why.
    bool PrintToPdf(const QString& path, QString* error) const;

    // The widget that takes the focus when Tab moves it to this pane.
    QWidget* FocusTarget() const;
    // The 0-based selected line, or -1.
    int CurrentLine() const;

  signals:
    // After each change of selection: the 0-based line, or -1.
    void currentLineChanged(int index);
    // A run started or ended (the frame disables what would break it).
    void runningChanged(bool running);
    // The view loaded a file itself: the frame titles "<path> - Orvandel".
    void fileLoadedByView(const QString& path);
    // A browser entry was dropped on the list (see CMacroListBox).
    void catalogueItemDropped(int id, bool append);

  private:
    struct Impl;
    Impl* m_impl;
};
