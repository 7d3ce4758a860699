#pragma once
// What the choosers share: a prompt, a list of rows, OK and Cancel. A
// double-click on a row or OK with a row selected takes it; OK without a
// selection leaves the dialog open.
#include <QDialog>
#include <string>

class QAbstractItemView;
class QLabel;
class QVBoxLayout;

class CPickOneDialog : public QDialog {
  public:
    void SetPrompt(const std::string& prompt);
    // kIdOk (ChosenRow() is the row taken) or kIdCancel.
    int DoModal();
    int ChosenRow() const { return m_chosen; }

    void accept() override;

  protected:
    CPickOneDialog(const std::string& caption, QWidget* parent);
    // Puts the list below the prompt; the dialog owns it from then on.
    void SetView(QAbstractItemView* view);
    // Selects a row and makes it current (-1: none).
    void SelectRow(int row);

  private:
    int SelectedRow() const;

    QVBoxLayout* m_layout;
    QLabel* m_prompt;
    QAbstractItemView* m_view = nullptr;
    int m_chosen = -1;
};
