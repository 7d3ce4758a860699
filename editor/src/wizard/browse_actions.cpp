// The browse button of a parameter: the chooser its input aid names.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "wizard/choosers.h"
#include "wizard/edit_dlg.h"

namespace {

QStringList ToQt(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list << QString::fromStdString(text);
    return list;
}

// Empty text gives an empty start so the dialog picks its own folder; otherwise it opens on the
// folder holding the text, e.g. "C:/data/in.txt" starts in "C:/data".
QString StartDirectory(const QString& text) {
    return text.isEmpty() ? QString() : QFileInfo(text).absolutePath();
}

}  // namespace

// Opens the chooser the row's input aid names, starting from the row's current text. Plain and
// option-list rows have none. UpdateOk runs after every case so the OK button reflects a row a
// chooser just filled.
void CEditDlg::Browse(int n) {
    CParamRow& row = Row(n);
    const QString text = row.Text();
    switch (row.Aid().kind) {
        case AidKind::kOpenFile:
            BrowseFile(row);
            break;
        case AidKind::kDirectory: {
            const QString directory =
                QFileDialog::getExistingDirectory(this, "Select Directory", text);
            // A cancelled dialog answers an empty string, which leaves the text as it was.
            if (!directory.isEmpty()) row.SetText(directory);
            break;
        }
        case AidKind::kActiveWindow: {
            CWindowChooserDlg chooser(this, text);
            // A chooser that is not accepted leaves the row's text unchanged.
            if (chooser.exec() == QDialog::Accepted) row.SetText(chooser.Choice());
            break;
        }
        case AidKind::kSystemValue:
            BrowseList(row, "System Lookup Value", "Choose a value:");
            break;
        case AidKind::kPrinter:
            BrowseList(row, "Printers", "Please select from one of the following printers:");
            break;
        case AidKind::kDrive:
            BrowseList(row, "Drives", "Choose a drive:");
            break;
        case AidKind::kMathFunction:
            BrowseList(row, "Math Functions", "Choose a mathematical function:");
            break;
        case AidKind::kKeystroke:
            BrowseKeystroke(row);
            break;
        case AidKind::kNestedCommand:
            BrowseNested(row);
            break;
        case AidKind::kMacroLabel:
            BrowseLabel(row, ToQt(m_labels));
            break;
        case AidKind::kSuggestedLabel:
            BrowseLabel(row, ToQt(SuggestedLabels()));
            break;
        case AidKind::kPlain:
        case AidKind::kOptionList:
            break;
    }
    UpdateOk();
}

void CEditDlg::BrowseFile(CParamRow& row) {
    // Filters are joined with ";;", the separator QFileDialog expects between filters.
    const QString filters = ToQt(row.Aid().fileFilters).join(";;");
    const QString file =
        QFileDialog::getOpenFileName(this, "Open", StartDirectory(row.Text()), filters);
    if (!file.isEmpty()) row.SetText(file);
}

void CEditDlg::BrowseList(CParamRow& row, const QString& title, const QString& prompt) {
    CListChooserDlg chooser(this, title, prompt, ToQt(ChooserEntries(row.Aid())), row.Text());
    // An empty choice, as from an empty list, leaves the row's text unchanged.
    if (chooser.exec() == QDialog::Accepted && !chooser.Choice().isEmpty())
        row.SetText(chooser.Choice());
}

// The key's braced name goes in at the caret; the rest of the text stays.
void CEditDlg::BrowseKeystroke(CParamRow& row) {
    // No current text is passed, so the list starts on its first entry. The key is inserted at the
    // caret rather than replacing the text, and an empty template inserts nothing.
    CListChooserDlg chooser(
        this, "Keys", "Choose a SendKeys command:", ToQt(ChooserEntries(row.Aid())), QString());
    if (chooser.exec() != QDialog::Accepted) return;
    const std::string keys = KeystrokeTemplate(chooser.Choice().toStdString());
    if (!keys.empty()) row.Edit()->insert(QString::fromStdString(keys));
}

// The nested wizard gets the same labels and starts from the row's trimmed text. With empty text
// it shows its first command. Its composed line replaces the row's text only on OK.
void CEditDlg::BrowseNested(CParamRow& row) {
    CEditDlg nested(this);
    nested.SetLabels(m_labels);
    const QString text = row.Text().trimmed();
    if (!text.isEmpty()) nested.SetLine(text.toStdString());
    if (nested.exec() == QDialog::Accepted) row.SetText(QString::fromStdString(nested.Line()));
}

void CEditDlg::BrowseLabel(CParamRow& row, const QStringList& labels) {
    // Choice answers typed names as well as listed ones.
    CLabelChooserDlg chooser(this, labels, row.Text());
    if (chooser.exec() == QDialog::Accepted) row.SetText(chooser.Choice());
}
