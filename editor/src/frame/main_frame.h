#pragma once
// CMainFrame: the editor's main window. A splitter with the command tree on
// the left and the macro view on the right, the menus, seven toolbars, the
// status bar, the saved placement, the recent files and the
// application-level commands (shortcuts, logs, QuickStart, About).
#include <QMainWindow>
#include <memory>

class COrvdlDoc;
class COrvdlView;

class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    explicit CMainFrame(COrvdlDoc& document);
    ~CMainFrame() override;

    COrvdlView& View() const;
    // Opens a macro as File > Open does; false (after saying why) when it
    // cannot be read.
    bool OpenDocumentFile(const QString& path);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
