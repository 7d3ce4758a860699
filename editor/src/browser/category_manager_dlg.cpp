/*
 * Shows one tickable row per catalogue category, ticked when the category is shown, and stores the
 * category id on each row so that the buttons and OK can map rows back to settings. Show All and
 * Hide Advanced only change ticks, and nothing is stored until OK. OK writes every row through
 * SetCategoryHidden and closes the dialog only if every write succeeded. Cancel stores nothing.
 */
#include "browser/category_manager_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/category_visibility.h"
#include "engine/catalogue.h"

namespace {

// The item data role that holds a row's category id; the constructor sets it and CategoryIdOf
// reads it back.
constexpr int kIdRole = Qt::UserRole;
// Tall enough to list every category without scrolling.
constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 500;

std::uint32_t CategoryIdOf(const QListWidgetItem* item) {
    return item->data(kIdRole).toUInt();
}

}  // namespace

CCategoryManagerDlg::CCategoryManagerDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Category Manager"));
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(tr("Use the following list to select which categories you wish to "
                      "see displayed in the tree. You can use this to hide rarely used "
                      "function categories."));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_list = new QListWidget;
    for (unsigned i = 0; i < GetCategoryCount(); ++i) {
        const OV_CATEGORY* category = GetCategoryByIndex(i);
        auto* item = new QListWidgetItem(QString::fromUtf8(category->name), m_list);
        item->setData(kIdRole, category->id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A tick means shown, so a hidden category starts unticked.
        item->setCheckState(IsCategoryHidden(category->id) ? Qt::Unchecked : Qt::Checked);
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* showAll = buttons->addButton(tr("Show All"), QDialogButtonBox::ActionRole);
    QPushButton* hideAdvanced =
        buttons->addButton(tr("Hide Advanced"), QDialogButtonBox::ActionRole);
    connect(showAll, &QPushButton::clicked, this, &CCategoryManagerDlg::ShowAll);
    connect(hideAdvanced, &QPushButton::clicked, this, &CCategoryManagerDlg::HideAdvanced);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCategoryManagerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCategoryManagerDlg::reject);
    layout->addWidget(buttons);
    resize(kDefaultWidth, kDefaultHeight);
}

void CCategoryManagerDlg::ShowAll() {
    for (int row = 0; row < m_list->count(); ++row) m_list->item(row)->setCheckState(Qt::Checked);
}

void CCategoryManagerDlg::HideAdvanced() {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // Rows are matched to the advanced list by their stored id, not by their position in the
        // list.
        if (IsAdvancedCategory(CategoryIdOf(item))) item->setCheckState(Qt::Unchecked);
    }
}

void CCategoryManagerDlg::accept() {
    bool stored = true;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        // The &= keeps the loop going after a failed write, so every row is still tried; one
        // failure is enough to keep the dialog open.
        stored &= SetCategoryHidden(CategoryIdOf(item), item->checkState() != Qt::Checked);
    }
    if (!stored) {
        // The ticks stay as they are, so that nothing the user chose is lost.
        QMessageBox::warning(this, windowTitle(), tr("The categories could not be saved."));
        return;
    }
    QDialog::accept();
}
