/*
 * Shows a macro's variables as Variable and Value rows above a single OK button. DoModal returns
 * nothing, since the dialog only informs.
 */
#include "qtdialogs/dlg_variables.h"

#include <QDialogButtonBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "qtdialogs/modal_run.h"
#include "qtdialogs/qt_text.h"
#include "qtdialogs/row_list.h"

namespace {

constexpr int kNameColumnWidth = 100;
constexpr int kListMinWidth = 420;
constexpr int kListMinHeight = 260;

}  // namespace

CDlgVariables::CDlgVariables(QWidget* parent)
    : QDialog(parent),
      m_tree(qtdialogs::MakeRowList(this, {QStringLiteral("Variable"), QStringLiteral("Value")})) {
    setWindowTitle(QStringLiteral("Variables"));
    m_tree->setColumnWidth(0, kNameColumnWidth);
    m_tree->setMinimumSize(kListMinWidth, kListMinHeight);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    // A stretch of 1 gives any extra height to the list when the window is enlarged.
    layout->addWidget(m_tree, 1);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    m_tree->setFocus();
}

void CDlgVariables::SetVariables(const std::vector<VariableRow>& variables) {
    using qtdialogs::ToQString;
    m_tree->clear();
    for (const VariableRow& v : variables)
        qtdialogs::AddRow(*m_tree, {ToQString(v.name), ToQString(v.value)});
}

void CDlgVariables::DoModal() {
    // OK, Esc and a stop request all just close the dialog; the result is dropped.
    qtdialogs::RunModal(*this, QDialog::Rejected);
}
