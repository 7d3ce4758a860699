#pragma once
// CMainFrame: the editor's main window. A splitter with the command tree on
// the left and the macro view on the right, the menus, seven toolbars, the
// status bar, the saved placement, the recent files and the
// application-level commands (shortcuts, logs, QuickStart, About).
//
// main_frame.cpp: creation, title, closing, activation, placement.
// frame_menus.cpp: menus and toolbars. frame_commands.cpp: what the
// application-level commands do.
#include <QMainWindow>
#include <memory>

class COrvdlDoc;
class COrvdlView;
class QMenu;
class QToolBar;
enum class ShortcutFolder;

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* kWindowTitle = "Quorvane Orvandel";
    static constexpr const char* kCaption = "Orvandel";

    explicit CMainFrame(COrvdlDoc& document);
    ~CMainFrame() override;

    COrvdlView& View() const;
    // Opens a macro as File > Open does; false (after saying why) when it
    // cannot be read.
    bool OpenDocumentFile(const QString& path);
    // Shows the QuickStart dialog when it was never shown ("FirstTimeFlag").
    void ShowQuickStartOnce();
    void OnQuickStart();

    QMenu* createPopupMenu() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // frame_menus.cpp
    void BuildMenus();
    void BuildFileMenu();
    void BuildEditMenus();
    void BuildViewMenu();
    void BuildCommandsMenu();
    void BuildSystemMenu();
    void BuildHelpMenu();
    void BuildToolbars();
    QToolBar* BuildToolbar(std::size_t index, bool firstRun);
    void UpdateRecentFilesMenu();
    void UpdateMinimumSize();

    // frame_commands.cpp
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnOpenRecentFile(const QString& path);
    void OnCreateShortcut(ShortcutFolder folder);
    void OnOpenLog(const char* key);
    void OnHelpNotInstalled();
    void OnAddCommand(int id);
    void OnRunningChanged(bool running);
    void OnSettings();
    void OnEditTemplates();
    void ConnectBrowser();

    // main_frame.cpp
    void UpdateTitle();
    void RestorePlacement();
    void SavePlacement();
    void AskToReloadChangedFile();
    void ToggleFocusBetweenPanes();
    void CloseOnStopRequest();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
