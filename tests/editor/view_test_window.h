#pragma once
// The macro view in a window of its own on the test X server, with its
// document, the engine's window-system dialogs and fresh settings.
#include <QAction>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "document/orvdl_doc.h"
#include "modal_driver.h"
#include "support/isolated_settings.h"
#include "view/orvdl_view.h"

namespace viewtest {

// A generous limit for what happens within moments on an idle machine.
inline constexpr int kWaitMs = 30000;

class ViewWindow {
  public:
    ViewWindow();
    ~ViewWindow();

    COrvdlDoc& Document() { return m_document; }
    COrvdlView& View() { return *m_view; }
    QWidget& Window() { return m_window; }
    QWidget& List() { return *m_view->FocusTarget(); }

    // Replaces the document's lines as opening a file does.
    void Load(const std::vector<std::string>& lines);
    void Select(int row);
    // A key as a person presses it, with the list focused.
    void Press(QKeySequence key);
    // The centre of a row of the list, in the list's viewport.
    QPoint RowCentre(int row);
    QAction& Command(int id) { return *m_view->Action(id); }
    // Commands that open a window start once the key is handled: waits until
    // the driver answered, no box is open any more and this window has the
    // keyboard again (keys pressed before would reach no window).
    bool Answered(const dialogtest::CModalDriver& driver);

  private:
    testsupport::IsolatedSettings m_settings;
    COrvdlDoc m_document;
    QWidget m_window;
    COrvdlView* m_view = nullptr;
};

// A dialog takes keys once the window manager made it active; before, the
// keys would still reach the window under it.
inline bool WaitActive(QWidget& dialog) {
    return dialogtest::WaitForKeyboardFocus(dialog, kWaitMs);
}

// A key given to the widget that has the focus inside an open dialog. The
// dialog must be active first (WaitActive); the key itself does not travel
// through the X server, whose focus the window manager may still be moving.
void PressInDialog(QWidget& dialog, Qt::Key key);

// Installs the window-system dialog host once; false without a display.
bool StartDisplay();

}  // namespace viewtest
