/*
 * Paints a 24-pixel icon for a command name: a rounded tile whose hue comes from a hash of the
 * name, with up to two of its initials in bold white on top.
 */
#include "frame/command_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kIconSize = 24;
constexpr int kCorner = 4;
constexpr int kMaxInitials = 2;
constexpr int kHueSteps = 360;
constexpr int kSaturation = 120;
constexpr int kValue = 190;

// "MessageBoxOkCancel" gives "MB": the first two capitals.
QString Initials(const QString& name) {
    QString initials;
    for (const QChar c : name)
        if (c.isUpper() && initials.size() < kMaxInitials) initials += c;
    // A name with no capitals falls back to its first letter upper-cased ("run" gives "R"); an
    // empty name gives no text at all.
    return initials.isEmpty() ? name.left(1).toUpper() : initials;
}

QColor TintOf(const QString& name) {
    // The hash is folded into 0..359, so equal names always get the same hue, at a fixed
    // saturation and value.
    return QColor::fromHsv(static_cast<int>(qHash(name) % kHueSteps), kSaturation, kValue);
}

}  // namespace

QIcon CommandIcon(const QString& commandName) {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TintOf(commandName));
    // Inset by one pixel on each side so that the antialiased edge is not cut off at the pixmap
    // border.
    painter.drawRoundedRect(pixmap.rect().adjusted(1, 1, -1, -1), kCorner, kCorner);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kIconSize / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, Initials(commandName));
    return QIcon(pixmap);
}
