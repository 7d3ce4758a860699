/*
 * One row of the wizard's parameter grid: a label, a line edit and a combo box that share the
 * input column, and a browse button. Setup hides the row, then shows either the combo filled with
 * option words or the edit, adding the browse button unless the aid is plain. Text and SetText go
 * to whichever input the current aid selects, so callers need not know which one is visible.
 */
#include "wizard/param_row.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

enum Column { kLabelColumn, kInputColumn, kBrowseColumn };

// For example, Name("Edit", 2) gives "param2Edit", the name through which tests find the widget.
QString Name(const char* role, int n) {
    return QString("param%1%2").arg(n).arg(role);
}

}  // namespace

CParamRow::CParamRow(QWidget* parent, QGridLayout* grid, int row, int n)
    : m_label(new QLabel(QString("Parameter %1:").arg(n), parent)),
      m_edit(new QLineEdit(parent)),
      m_list(new QComboBox(parent)),
      m_browse(new QToolButton(parent)) {
    m_edit->setObjectName(Name("Edit", n));
    m_list->setObjectName(Name("List", n));
    m_browse->setObjectName(Name("Browse", n));
    m_browse->setText("...");
    m_browse->setToolTip("Browse");
    m_label->setBuddy(m_edit);
    grid->addWidget(m_label, row, kLabelColumn);
    grid->addWidget(m_edit, row, kInputColumn);
    // The edit and list share one cell; Setup shows at most one of them.
    grid->addWidget(m_list, row, kInputColumn);
    grid->addWidget(m_browse, row, kBrowseColumn);
    // A new row stays hidden until Setup shapes it.
    Hide();
}

void CParamRow::Hide() {
    // A zero descriptor makes Exists() false until the next Setup.
    m_descriptor = 0;
    m_required = false;
    m_aid = {};
    m_label->hide();
    m_edit->hide();
    m_list->hide();
    m_browse->hide();
}

void CParamRow::Setup(const OV_COMMAND& command, int n, const QString& text) {
    Hide();
    m_descriptor = command.Param(n);
    if (ParamKind(m_descriptor) == 0) {
        // A text the command does not take stays, hidden, so that the line
        // keeps it and the syntax check says so.
        m_descriptor = 0;
        m_edit->setText(text);
        return;
    }
    m_required = command.IsRequired(n) != 0;
    m_aid = InputAidFor(ParamInputAid(m_descriptor));
    m_label->setText(QString::fromStdString(command.DescribeParam(n)));
    m_label->show();
    // The secret flag only changes how the edit echoes; the value stays in clear inside the
    // dialog.
    m_edit->setEchoMode((m_descriptor & kParamSecret) ? QLineEdit::Password : QLineEdit::Normal);
    if (m_aid.kind == AidKind::kOptionList) {
        FillList(text);
        // The label's mnemonic then focuses the list instead of the hidden edit.
        m_label->setBuddy(m_list);
        m_list->show();
        return;
    }
    m_edit->setText(text);
    m_label->setBuddy(m_edit);
    m_edit->show();
    m_browse->setVisible(m_aid.kind != AidKind::kPlain);
}

// Optional parameters get an empty first entry (the default); a value that
// is not one of the words (a variable, say) is kept as an entry of its own.
void CParamRow::FillList(const QString& text) {
    m_list->clear();
    // A required parameter gets no blank entry, so with empty text its first option word is
    // selected.
    if (!m_required) m_list->addItem(QString());
    for (const std::string& word : OptionWordsFor(ParamInputAid(m_descriptor)))
        m_list->addItem(QString::fromStdString(word));
    // A fixed-string match ignores case, so "click" selects an existing "Click" entry and shows
    // that spelling.
    int index = m_list->findText(text, Qt::MatchFixedString);
    // For example, "%mode" is added as a last entry and selected.
    if (index < 0 && !text.isEmpty()) {
        m_list->addItem(text);
        index = m_list->count() - 1;
    }
    m_list->setCurrentIndex(index < 0 ? 0 : index);
}

QString CParamRow::Text() const {
    // Reads the list or the edit, according to the aid set by the last Setup.
    return m_aid.kind == AidKind::kOptionList ? m_list->currentText() : m_edit->text();
}

void CParamRow::SetText(const QString& text) {
    // For a list, the whole list is rebuilt around the new text.
    if (m_aid.kind == AidKind::kOptionList)
        FillList(text);
    else
        m_edit->setText(text);
}
