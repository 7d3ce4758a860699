/*
 * Builds the input box with the prompt above a one-line edit in a fixed-size layout. The typed
 * text is read through Text() after DoModal. Password mode changes only how the edit echoes what
 * is typed.
 */
#include "qtdialogs/input_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "engine/dialog_host.h"
#include "qtdialogs/label_fit.h"
#include "qtdialogs/modal_run.h"
#include "qtdialogs/ok_cancel.h"
#include "qtdialogs/qt_text.h"

namespace {

constexpr int kEditMinWidth = 320;

}  // namespace

CInputDlg::CInputDlg(const std::string& caption, bool password, QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(this)), m_edit(new QLineEdit(this)) {
    setWindowTitle(qtdialogs::ToQString(caption));
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setMinimumWidth(kEditMinWidth);
    // The edit becomes the label's buddy, which ties the prompt to the field it describes.
    m_prompt->setBuddy(m_edit);

    QDialogButtonBox* buttons = qtdialogs::MakeOkCancel(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // Focus goes to the edit so typing can start as soon as the box opens.
    m_edit->setFocus();
}

void CInputDlg::SetPrompt(const std::string& prompt) {
    qtdialogs::SetPlainLabelText(*m_prompt, qtdialogs::ToQString(prompt));
}

int CInputDlg::DoModal() {
    return qtdialogs::RunOkCancel(*this);
}

// This returns whatever is in the edit, even after Cancel, so callers must check DoModal's result
// first.
std::string CInputDlg::Text() const {
    return qtdialogs::ToStdString(m_edit->text());
}
