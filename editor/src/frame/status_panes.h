#pragma once
// The status bar's panes after the message: a stretching pane, the line
// pane ("Ln 12"), and the Caps Lock, Num Lock and Scroll Lock indicators,
// polled every 250 ms.
#include <QObject>

class QLabel;
class QStatusBar;
class QTimer;

class CStatusPanes : public QObject {
    Q_OBJECT

  public:
    explicit CStatusPanes(QStatusBar& bar);

    // The 0-based current line, or -1 to empty the pane.
    void ShowLine(int index);
    QString LineText() const;

  private:
    void PollLockKeys();

    QLabel* m_linePane;
    QLabel* m_capsPane;
    QLabel* m_numPane;
    QLabel* m_scrollPane;
    QTimer* m_poll;
};
