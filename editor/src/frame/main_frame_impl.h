#pragma once
// What the main window's parts share (see main_frame.h for the split).
#include <QList>
#include <QString>
#include <vector>

#include "frame/recent_files.h"

class COrvdlDoc;
class COrvdlView;
class CStatusPanes;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class COrvdtTree;

struct CMainFrame::Impl {
    explicit Impl(COrvdlDoc& doc) : document(doc) {}

    COrvdlDoc& document;
    COrvdlView* view = nullptr;
    COrvdtTree* tree = nullptr;
    QSplitter* splitter = nullptr;
    CStatusPanes* statusPanes = nullptr;
    CRecentFileList recentFiles;
    QMenu* recentMenu = nullptr;
    QMenu* viewMenu = nullptr;
    std::vector<QToolBar*> toolbars;
    // Disabled while a macro runs: they would replace or close the document.
    QList<QAction*> documentActions;
    // A file loaded by the view itself titles the window with its path.
    QString viewLoadedPath;
};
