/*
 * Maps each view command id to an icon. Some come from the current style's standard pixmaps. The
 * rest are painted at call time onto a transparent 16-pixel square: either a bold centred glyph or
 * two outlined overlapping pages, all in one shared colour. Every call paints a new pixmap.
 */
#include "view/button_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "view/view_commands.h"

namespace {

constexpr int kIconSize = 16;
constexpr int kSignFontPixels = 13;
// One colour for every painted sign and page outline, so the drawn icons match each other.
const QColor kSignColor(0x20, 0x40, 0x90);

// A sign drawn in the middle of a transparent square.
QIcon SignIcon(const QString& sign) {
    // A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
    // drawn.
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(kSignFontPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kSignColor);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, sign);
    // Painting is ended before the pixmap is copied into the icon, so the icon holds the finished
    // drawing.
    painter.end();
    return QIcon(pixmap);
}

// Two overlapping pages.
QIcon DuplicateIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(kSignColor);
    painter.setBrush(Qt::white);
    // With a one-pixel pen, each outline spans x to x+width, so the front page ends at 14 in both
    // directions and fits the square. The front page's white fill hides part of the back page.
    painter.drawRect(1, 1, 9, 10);
    painter.drawRect(5, 4, 9, 10);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon CommandIcon(int commandId, const QStyle& style) {
    switch (commandId) {
        case kIdAddLine:
            return SignIcon(QStringLiteral("+"));
        case kIdEditLine:
            return SignIcon(QStringLiteral("E"));
        case kIdDeleteLine:
            return SignIcon(QStringLiteral("\u00D7"));
        case kIdDuplicateLine:
            return DuplicateIcon();
        case kIdUndoDelete:
            return style.standardIcon(QStyle::SP_ArrowBack);
        case kIdMoveUp:
            return style.standardIcon(QStyle::SP_ArrowUp);
        case kIdMoveDown:
            return style.standardIcon(QStyle::SP_ArrowDown);
        case kIdBlankLine:
            return SignIcon(QStringLiteral("\u00B6"));
        case kIdComment:
            return SignIcon(QStringLiteral("//"));
        case kIdUnindent:
            return SignIcon(QStringLiteral("\u00AB"));
        case kIdIndent:
            return SignIcon(QStringLiteral("\u00BB"));
        case kIdTestLine:
            return style.standardIcon(QStyle::SP_MediaSeekForward);
        case kIdRun:
            return style.standardIcon(QStyle::SP_MediaPlay);
        case kIdDumpVariables:
            return style.standardIcon(QStyle::SP_FileDialogDetailedView);
        case kIdCopy:
        case kIdCut:
        case kIdPaste:
        // Copy, Cut and Paste fall through to the default and get a null icon, as does any id not
        // listed.
        default:
            return {};
    }
}

QIcon StopIcon(const QStyle& style) {
    return style.standardIcon(QStyle::SP_MediaStop);
}
