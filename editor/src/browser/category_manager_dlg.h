#pragma once
// The category manager: which categories the command browser shows, one
// tickable entry per category in catalogue order. OK stores every entry.
#include <QDialog>

class QListWidget;

class CCategoryManagerDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CCategoryManagerDlg(QWidget* parent = nullptr);

    void ShowAll();
    // Clears the advanced categories' ticks, leaving the others as they are.
    void HideAdvanced();
    void accept() override;

  private:
    QListWidget* m_list = nullptr;
};
