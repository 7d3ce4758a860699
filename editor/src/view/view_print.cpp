// Printing the macro to a PDF file, and the list's font.
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>

#include "app/editor_settings.h"
#include "common/profile.h"
#include "document/orvdl_doc.h"
#include "view/line_edits.h"
#include "view/line_text.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"
#include "view/orvdl_view_impl.h"
#include "view/print_layout.h"

namespace {

// Margins handed to the writer in PrintToPdf; the writer's width and height, read later, are used
// as the area each page is laid out in.
constexpr double kTopBottomMarginInches = 0.5;
constexpr double kLeftRightMarginInches = 0.25;
constexpr double kPageNumberGapInches = 0.05;
constexpr double kPointsPerInch = 72.0;
// Four digits and two blanks give the indent for continuation pieces when line numbers are
// printed; otherwise the indent is kIndentBlanks blanks.
constexpr const char* kNumberWidthSample = "0000  ";

// The list's font at the same size on paper: a font sized in pixels is
// sized in points as the screen shows it.
QFont PaperFont(const QFont& listFont) {
    // A font sized in points is returned unchanged. For example, pixelSize 16 on a 96 dpi screen
    // gives 16 * 72 / 96 = 12 points; with no screen the dpi falls back to 72, so pixels become
    // the same number of points.
    QFont font = listFont;
    if (listFont.pixelSize() > 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInchY() : kPointsPerInch;
        font.setPointSizeF(listFont.pixelSize() * kPointsPerInch / dpi);
    }
    return font;
}

// Draws pieces top-down, one row each. When the next row would cross the rule, it starts a new
// page. Each page gets a rule and page number at the bottom. The last page's footer is drawn only
// by Finish, so Finish must run once after the last Draw.
class PdfPages {
  public:
    // Metrics are taken against the writer so heights are in its device units, not screen pixels.
    // The rule sits one line height above the page's bottom, and the number sits below it after
    // the gap. For example, 0.05 inch at 1200 dpi gives a 60-unit gap.
    PdfPages(QPdfWriter& writer, QPainter& painter) : m_writer(writer), m_painter(painter) {
        const QFontMetrics metrics(painter.font(), &writer);
        m_lineHeight = metrics.height();
        m_width = writer.width();
        m_ruleY = writer.height() - m_lineHeight;
        m_gap = static_cast<int>(kPageNumberGapInches * writer.resolution());
    }

    void Draw(const PrintedPiece& piece, int indent) {
        // The page check comes before drawing, so a page break happens only when another piece
        // follows and no blank page trails the last one.
        if (m_y + m_lineHeight > m_ruleY) NextPage();
        // The row narrows by the indent so a continuation still ends at the right margin;
        // TextSingleLine keeps each piece on one row.
        const QRect row(indent, m_y, m_width - indent, m_lineHeight);
        m_painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                           DecodeLine(piece.text));
        m_y += m_lineHeight;
    }

    void Finish() { Footer(); }

  private:
    // The footer closes the current page before newPage, and rows restart at its top.
    void NextPage() {
        Footer();
        m_writer.newPage();
        m_y = 0;
    }
    void Footer() {
        m_painter.drawLine(0, m_ruleY, m_width, m_ruleY);
        const QRect below(0, m_ruleY + m_gap, m_width, m_lineHeight);
        // The counter is pre-incremented, so the first page reads "Page: 1".
        m_painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop,
                           QStringLiteral("Page: %1").arg(++m_page));
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    // m_y is the top of the next row on the current page.
    int m_lineHeight = 0, m_width = 0, m_ruleY = 0, m_gap = 0, m_y = 0;
    unsigned m_page = 0;
};

}  // namespace

// Gives false with a message in error when the painter cannot begin on the file or cannot finish
// it; error may be null.
bool COrvdlView::PrintToPdf(const QString& path, QString* error) const {
    QPdfWriter writer(path);
    writer.setTitle(m_impl->document.GetTitle());
    writer.setPageMargins(QMarginsF(kLeftRightMarginInches, kTopBottomMarginInches,
                                    kLeftRightMarginInches, kTopBottomMarginInches),
                          QPageLayout::Inch);
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error) *error = QStringLiteral("%1 cannot be written.").arg(path);
        return false;
    }
    // The font is set before any metrics and before PdfPages, so layout measures and drawing use
    // the same font.
    painter.setFont(PaperFont(m_impl->list->font()));
    const QFontMetrics metrics(painter.font(), &writer);
    PrintLayout layout;
    layout.width = writer.width();
    // Line numbers print unless the profile setting is 0.
    layout.lineNumbers = GetProfileInt("System", "PrintLineNumbers", 1) != 0;
    layout.continuationIndent = metrics.horizontalAdvance(
        layout.lineNumbers ? QString::fromLatin1(kNumberWidthSample)
                           : QString(static_cast<int>(kIndentBlanks), QLatin1Char(' ')));
    // Text is measured in writer units too, so LayOutMacro wraps against layout.width on the same
    // scale.
    const TextMeasure measure = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(DecodeLine(text));
    };
    PdfPages pages(writer, painter);
    for (const PrintedPiece& piece : LayOutMacro(m_impl->model->Lines(), layout, measure))
        pages.Draw(piece, piece.continuation ? layout.continuationIndent : 0);
    pages.Finish();
    if (!painter.end()) {
        if (error) *error = QStringLiteral("%1 could not be written completely.").arg(path);
        return false;
    }
    return true;
}

// An empty path means the dialog was cancelled, and nothing is written.
void COrvdlView::Impl::Print() {
    const QString path = QFileDialog::getSaveFileName(
        &view, QStringLiteral("Print to PDF"), QString(), QStringLiteral("PDF files (*.pdf)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return;
    QString error;
    if (!view.PrintToPdf(path, &error)) QMessageBox::warning(&view, QStringLiteral("Print"), error);
}

void COrvdlView::Impl::ChooseFont() {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, list->font(), &view, QStringLiteral("Font"));
    if (chosen) list->SetListFont(font);
    // Saved even when the dialog was cancelled, in which case the list's unchanged font is stored.
    SaveViewFont(list->font());
}
