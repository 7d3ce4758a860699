#pragma once
// Drives the dialogs in tests: acts on the next modal dialog once it shows,
// from inside its own event loop, as a person would.
#include <QDialogButtonBox>
#include <QTimer>
#include <functional>

class QAbstractItemView;
class QDialog;
class QWidget;

namespace dialogtest {

// What a dialog stuck open answers when the guard closes it.
inline constexpr int kGaveUp = -99;

class CModalDriver {
  public:
    using Action = std::function<void(QDialog&)>;
    explicit CModalDriver(Action action);
    CModalDriver(const CModalDriver&) = delete;
    CModalDriver& operator=(const CModalDriver&) = delete;

    bool Acted() const { return m_acted; }

  private:
    void Poll();
    void GiveUp();

    Action m_action;
    QTimer m_poll;
    QTimer m_guard;
    bool m_acted = false;
};

// The standard button of the dialog's button box (null when it has none).
QAbstractButton* FindButton(QDialog& dialog, QDialogButtonBox::StandardButton which);
// The standard buttons the dialog offers.
QDialogButtonBox::StandardButtons OfferedButtons(QDialog& dialog);
// Presses the button as a click does: focus moves to it, then it acts, if
// it is shown and enabled. The press does not travel through the window
// system, where a loaded machine has been seen to lose one.
void Click(QAbstractButton* button);
// Types the text key by key, characters beyond ASCII included.
void Type(QWidget* widget, const QString& text);
void ClickRow(QAbstractItemView& view, int row);
// Waits until the window itself has the keyboard focus. Qt's own wait for
// an active window also counts a dialog active while its parent window
// still has the focus, and keys sent then reach nothing.
bool WaitForKeyboardFocus(QWidget& window, int limitMs);
void DoubleClickRow(QAbstractItemView& view, int row);

}  // namespace dialogtest
