#pragma once
// The modeless progress window: a description that the window grows with,
// an optional bar, an optional Cancel button that only raises a flag.
#include <QWidget>
#include <string>

#include "engine/dialog_host.h"

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;

class CDlgProgress final : public QWidget {
  public:
    explicit CDlgProgress(const ProgressStyle& style);

    // Shows the window (without taking the focus from the program a macro
    // may be typing into).
    void CreateProgressWindow();
    // Raises the open window and gives it the focus.
    void BringToFront();
    void SetDesc(const std::string& text);
    void SetTitle(const std::string& title);
    void SetLimits(long low, long high);
    // Held within the limits.
    void SetIndex(long index);
    // Hides what was not asked for and fits the window to its contents.
    void ResizeEverything();
    bool IsCancelled() const { return m_cancelled; }

  protected:
    // The engine alone closes the window.
    void closeEvent(QCloseEvent* event) override;

  private:
    ProgressStyle m_style;
    QLabel* m_desc;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QDialogButtonBox* m_buttons;
    bool m_cancelled = false;
};
