#pragma once
// The window of a message box: icon, text and one button set. Each button
// ends it with its button code.
#include <QDialog>
#include <QString>

class QDialogButtonBox;

class CMessageBoxDialog final : public QDialog {
  public:
    // `buttons`: a MessageBoxButtons value; `icon`: a MessageBoxIcon value.
    CMessageBoxDialog(const QString& text, const QString& caption, unsigned buttons, unsigned icon,
                      QWidget* parent = nullptr);

    // Esc and the close box: Cancel when the set has it, OK for the OK-only
    // box; otherwise nothing, as on the desktop.
    void reject() override;

  private:
    void AddButtons(QDialogButtonBox& box, unsigned buttons);

    int m_escapeAnswer = -1;
};
