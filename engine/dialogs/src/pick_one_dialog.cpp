/*
 * A dialog for choosing one row of a list. The constructor lays out a hidden prompt and OK/Cancel
 * buttons, and SetView inserts the list view between them. Double-clicking a row selects it and
 * accepts. accept() keeps the dialog open until a row is selected, then records that row as
 * chosen. DoModal maps the outcome to kIdOk or kIdCancel.
 */
#include "qtdialogs/pick_one_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include "engine/dialog_host.h"
#include "qtdialogs/label_fit.h"
#include "qtdialogs/modal_run.h"
#include "qtdialogs/ok_cancel.h"
#include "qtdialogs/qt_text.h"

namespace {

constexpr int kListMinWidth = 320;
constexpr int kListMinHeight = 200;

}  // namespace

CPickOneDialog::CPickOneDialog(const std::string& caption, QWidget* parent)
    : QDialog(parent), m_layout(new QVBoxLayout(this)), m_prompt(new QLabel(this)) {
    setWindowTitle(qtdialogs::ToQString(caption));
    // Stays hidden until SetPrompt gets a non-empty text.
    m_prompt->hide();
    m_layout->addWidget(m_prompt);

    QDialogButtonBox* buttons = qtdialogs::MakeOkCancel(*this);
    m_layout->addSpacing(6);
    m_layout->addWidget(buttons);
}

void CPickOneDialog::SetPrompt(const std::string& prompt) {
    qtdialogs::SetPlainLabelText(*m_prompt, qtdialogs::ToQString(prompt));
    m_prompt->setVisible(!prompt.empty());
}

void CPickOneDialog::SetView(QAbstractItemView* view) {
    m_view = view;
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setMinimumSize(kListMinWidth, kListMinHeight);
    m_prompt->setBuddy(view);
    // Index 1 places the view after the prompt and before the spacing and buttons; stretch 1 gives
    // it all the extra height.
    m_layout->insertWidget(1, view, 1);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        SelectRow(index.row());
        accept();
    });
    view->setFocus();
}

void CPickOneDialog::SelectRow(int row) {
    if (!m_view) return;
    QItemSelectionModel* selection = m_view->selectionModel();
    // An out-of-range row, such as -1, clears the selection instead of selecting anything.
    if (row < 0 || row >= m_view->model()->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = m_view->model()->index(row, 0);
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

int CPickOneDialog::SelectedRow() const {
    if (!m_view) return -1;
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // SingleSelection allows at most one selected row, so the first entry is the one.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CPickOneDialog::accept() {
    const int row = SelectedRow();
    if (row < 0) return;  // nothing chosen yet: stay open
    m_chosen = row;
    QDialog::accept();
}

int CPickOneDialog::DoModal() {
    return qtdialogs::RunOkCancel(*this);
}
