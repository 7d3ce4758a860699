#pragma once
// The input box: a prompt, one line to type in (hidden characters in
// password mode), OK and Cancel.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;

class CInputDlg final : public QDialog {
  public:
    CInputDlg(const std::string& caption, bool password, QWidget* parent = nullptr);

    void SetPrompt(const std::string& prompt);
    // kIdOk or kIdCancel.
    int DoModal();
    std::string Text() const;

  private:
    QLabel* m_prompt;
    QLineEdit* m_edit;
};
