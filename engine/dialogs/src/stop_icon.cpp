/*
 * Provides the tray icon that stops macros. It draws a red octagon with a white bar, and a plain
 * click on it calls CMacro::RequestStopAll. Show sets the tooltip and shows the icon only when the
 * system has a tray.
 */
#include "qtdialogs/stop_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

#include "engine/macro.h"
#include "qtdialogs/qt_text.h"

namespace {

constexpr int kIconSize = 32;

QPolygonF Octagon(double size) {
    const double pi = std::acos(-1.0);
    // One pixel inside half the size, so the outline pen stays within the pixmap.
    const double radius = size / 2 - 1;
    QPolygonF corners;
    for (int i = 0; i < 8; ++i) {
        // Corners at pi/8 plus steps of pi/4 put flat edges at the top, bottom and sides.
        const double angle = pi / 8 + i * pi / 4;
        corners << QPointF(size / 2 + radius * std::cos(angle),
                           size / 2 + radius * std::sin(angle));
    }
    return corners;
}

}  // namespace

CStopIcon::CStopIcon() : m_tray(DrawStopIcon()) {
    QObject::connect(&m_tray, &QSystemTrayIcon::activated,
                     [](QSystemTrayIcon::ActivationReason reason) {
                         // Only Trigger, a single click, stops; other activation reasons do
                         // nothing.
                         if (reason == QSystemTrayIcon::Trigger) CMacro::RequestStopAll();
                     });
}

void CStopIcon::Show(const std::string& tooltip) {
    m_tray.setToolTip(qtdialogs::ToQString(tooltip));
    if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray.show();
}

void CStopIcon::Hide() {
    m_tray.hide();
}

// A red octagon with a white bar: "stop" at any size.
QIcon CStopIcon::DrawStopIcon() {
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 0, 0), 1.5));
    painter.setBrush(QColor(210, 20, 20));
    painter.drawPolygon(Octagon(kIconSize));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // A centred bar from 22% to 78% across and 42% to 58% down.
    painter.drawRect(
        QRectF(kIconSize * 0.22, kIconSize * 0.42, kIconSize * 0.56, kIconSize * 0.16));
    painter.end();
    return QIcon(pixmap);
}
