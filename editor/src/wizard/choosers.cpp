/*
 * Three modal pickers built on QDialog with shared OK/Cancel buttons. CListChooserDlg puts a
 * prompt over a list and preselects the current text. CWindowChooserDlg reuses it: it inserts a
 * checkbox between list and buttons and refills the list from the desktop's windows whenever the
 * box is toggled. CLabelChooserDlg uses an editable combo so a typed name is answered too. The
 * child-window setting lives in a file-level flag, so each new window chooser starts with the last
 * choice made.
 */
#include "wizard/choosers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/display.h"

namespace {

// Shared by every window chooser for the rest of the process.
bool g_includeChildWindows = false;
// Wide enough for a window title of some length.
constexpr int kChooserMinimumWidth = 380;

QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

// m_list is created in the initializer list because SetEntries, called below, fills it.
CListChooserDlg::CListChooserDlg(QWidget* parent, const QString& title, const QString& prompt,
                                 const QStringList& entries, const QString& current)
    : QDialog(parent), m_list(new QListWidget(this)) {
    setWindowTitle(title);
    setMinimumWidth(kChooserMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
    m_list->setObjectName("choices");
    SetEntries(entries, current);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CListChooserDlg::SetEntries(const QStringList& entries, const QString& current) {
    m_list->clear();
    m_list->addItems(entries);
    // MatchFixedString compares whole texts ignoring case, and the first match is selected. With
    // no match, row 0 is selected; an empty list selects nothing, so Choice is empty.
    const QList<QListWidgetItem*> found = m_list->findItems(current, Qt::MatchFixedString);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.front());
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// Inserts before the last layout item, the button box, so the widget lands between list and
// buttons; this relies on the constructor's QVBoxLayout.
void CListChooserDlg::AddBelowList(QWidget* widget) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->count() - 1, widget);
}

QString CListChooserDlg::Choice() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

CLabelChooserDlg::CLabelChooserDlg(QWidget* parent, const QStringList& labels,
                                   const QString& current)
    : QDialog(parent), m_labels(new QComboBox(this)) {
    setWindowTitle("Labels");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel("Choose one of the following labels, or type the name of a new label:", this));
    m_labels->setEditable(true);
    // NoInsert keeps typed names out of the list, while currentText still answers them.
    m_labels->setInsertPolicy(QComboBox::NoInsert);
    m_labels->setObjectName("labels");
    m_labels->addItems(labels);
    m_labels->setEditText(current);
    layout->addWidget(m_labels);
    layout->addWidget(OkCancel(this));
}

QString CLabelChooserDlg::Choice() const {
    return m_labels->currentText();
}

// Skips hidden and untitled windows. It also skips owned windows unless includeChildren is set,
// then sorts ignoring case.
QStringList ActiveWindowTitles(bool includeChildren) {
    QStringList titles;
    for (const platform::TopLevelWindow& w : platform::ListTopLevelWindows()) {
        if (!w.visible || w.title.empty()) continue;
        if (w.owner != kNoWindow && !includeChildren) continue;
        titles << QString::fromStdString(w.title);
    }
    titles.sort(Qt::CaseInsensitive);
    return titles;
}

// The base starts with no entries; Refill fills the list once the checkbox exists.
CWindowChooserDlg::CWindowChooserDlg(QWidget* parent, const QString& current)
    : CListChooserDlg(parent, "Active Windows", "Choose one of the active windows:", {}, current),
      m_children(new QCheckBox("Include child windows in list", this)),
      m_current(current) {
    m_children->setObjectName("includeChildren");
    m_children->setChecked(g_includeChildWindows);
    AddBelowList(m_children);
    // Toggling stores the choice for later choosers and refills, still preselecting the text the
    // chooser opened with.
    connect(m_children, &QCheckBox::toggled, this, [this](bool on) {
        g_includeChildWindows = on;
        Refill();
    });
    Refill();
}

void CWindowChooserDlg::Refill() {
    SetEntries(ActiveWindowTitles(g_includeChildWindows), m_current);
}
