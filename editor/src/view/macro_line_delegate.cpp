/*
 * Paints every row of the macro list itself. Colours are chosen in priority order: a disabled
 * list, then the selection, then the block shade. Only enabled, unselected command lines get the
 * keyword split. Text is decoded from the document's bytes on every paint, and the row height
 * comes from the list's font, so all rows are the same height.
 */
#include "view/macro_line_delegate.h"

#include <QApplication>
#include <QPainter>

#include "app/editor_settings.h"
#include "view/line_colors.h"
#include "view/line_text.h"
#include "view/macro_line_model.h"
#include "view/macro_list_box.h"

namespace {

// Pixels between a row's left edge and its text.
constexpr int kTextIndent = 5;

QColor KindColor(LineKind kind, const EditorColors& colors) {
    switch (kind) {
        case LineKind::kSyntaxError:
            return ToQColor(colors.syntax);
        case LineKind::kComment:
            return ToQColor(colors.comment);
        case LineKind::kLabel:
            return ToQColor(colors.label);
        case LineKind::kCommand:
            break;
    }
    // Kept after the switch so that any value, kCommand included, ends with a colour.
    return ToQColor(colors.command);
}

QColor ShadeColor(BlockShade shade, const EditorColors& colors, const QPalette& palette) {
    switch (shade) {
        case BlockShade::kBlock:
            return ToQColor(colors.blocks);
        case BlockShade::kMissingEnd:
            return ToQColor(colors.syntax);
        case BlockShade::kNone:
            break;
    }
    // Rows outside any block keep the palette's normal base colour.
    return palette.color(QPalette::Base);
}

void DrawText(QPainter& painter, const QRect& area, const QString& text) {
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

}  // namespace

MacroLineDelegate::MacroLineDelegate(CMacroListBox& list)
    : QStyledItemDelegate(&list), m_list(list) {}

QSize MacroLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The option may carry no width yet, so the viewport's width is used, making a row span the
    // list.
    return {option.rect.width() > 0 ? option.rect.width() : m_list.viewport()->width(),
            m_list.ItemHeight()};
}

void MacroLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const std::vector<std::string>& lines = m_list.Model().Lines();
    // A row index outside the document's lines paints nothing.
    if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines.size()) return;
    const std::string& line = lines[static_cast<std::size_t>(index.row())];
    const EditorColors& colors = GetEditorColors();
    const QPalette& palette = option.palette;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool selected = option.state & QStyle::State_Selected;
    const LineKind kind = ClassifyLine(line);

    QColor background = palette.color(QPalette::Base);
    QColor text = KindColor(kind, colors);
    std::size_t keywordLength = 0;
    if (!enabled) {
        background = palette.color(QPalette::Button);
        text = palette.color(QPalette::Disabled, QPalette::Text);
    } else if (selected) {
        background = palette.color(QPalette::Highlight);
        text = palette.color(QPalette::HighlightedText);
    } else {
        background = ShadeColor(ShadeFor(index.row(), m_list.BlockStart(), m_list.BlockEnd()),
                                colors, palette);
        if (kind == LineKind::kCommand) keywordLength = KeywordPrefixLength(line);
    }

    // The pen and font changes are saved and later restored, so they do not carry over into the
    // next row's painting.
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setFont(option.font);
    QRect area = option.rect.adjusted(kTextIndent, 0, 0, 0);
    if (keywordLength > 0) {
        const QString keyword = DecodeLine(std::string_view(line).substr(0, keywordLength));
        painter->setPen(ToQColor(colors.label));
        DrawText(*painter, area, keyword);
        // The rest starts where the keyword's measured width ends, so "If(x)" draws "If" in the
        // label colour and "(x)" in the command colour right after it.
        area.setLeft(area.left() + option.fontMetrics.horizontalAdvance(keyword));
        painter->setPen(ToQColor(colors.command));
        DrawText(*painter, area, DecodeLine(std::string_view(line).substr(keywordLength)));
    } else {
        painter->setPen(text);
        DrawText(*painter, area, DecodeLine(line));
    }
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.rect = option.rect;
        focus.state = option.state;
        // The focus frame is given the row's actual background, so the style can draw it to stand
        // out against that colour.
        focus.backgroundColor = background;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
    }
    painter->restore();
}
