// Copy, Cut and Paste of macro lines through the system clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>

#include "view/line_edits.h"
#include "view/line_text.h"
#include "view/macro_line_model.h"
#include "view/orvdl_view_impl.h"

void COrvdlView::Impl::Copy() {
    const int row = Current();
    if (row < 0) return;
    const std::string& line = model->Lines()[static_cast<std::size_t>(row)];
    // The copy drops leading blanks, so a pasted line takes the indent of the place where
    // InsertLines puts it.
    QGuiApplication::clipboard()->setText(DecodeLine(WithoutLeadingBlanks(line)));
}

void COrvdlView::Impl::Cut() {
    if (Current() < 0) return;
    // Copy must run before DeleteLine, because both read the same selected row; the deleted line
    // is also kept for Undo Delete.
    Copy();
    DeleteLine();
}

void COrvdlView::Impl::Paste() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return;
    const std::vector<std::string> lines = SplitPastedText(EncodeLine(data->text()));
    for (const std::string& line : lines) {
        // Every line is checked before any is inserted, so a refused paste leaves the macro
        // unchanged.
        if (line.size() > kMaxEditedLineBytes) {
            QMessageBox::warning(
                &view, QStringLiteral("Paste"),
                QStringLiteral("Nothing was pasted: the clipboard holds a line "
                               "longer than 1 MiB, more than a macro line holds."));
            return;
        }
    }
    InsertLines(lines, false);
}
