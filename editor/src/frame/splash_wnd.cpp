/*
 * Paints the start-up picture in code and shows it as a stay-on-top splash that closes itself
 * after kShowMilliseconds; closing also deletes it, since it is marked delete-on-close.
 */
#include "frame/splash_wnd.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include "common/version.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 220;
constexpr int kTitlePixels = 34;
constexpr int kLinePixels = 13;
constexpr int kMargin = 24;

QPixmap SplashPicture() {
    QPixmap picture(kWidth, kHeight);
    QPainter painter(&picture);
    // Vertical gradient: the first colour at the top edge, the second at the bottom.
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0, QColor(0x1f, 0x3b, 0x5c));
    background.setColorAt(1, QColor(0x0c, 0x18, 0x26));
    painter.fillRect(picture.rect(), background);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(kTitlePixels);
    font.setBold(true);
    painter.setFont(font);
    // Title and version lines share one rect inset by kMargin; top and bottom alignment keep them
    // apart.
    painter.drawText(picture.rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                     Qt::AlignLeft | Qt::AlignTop, "Orvandel");
    font.setPixelSize(kLinePixels);
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(picture.rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                     Qt::AlignLeft | Qt::AlignBottom,
                     QString("Quorvane Orvandel %1\nDesktop automation").arg(ORVANDEL_VERSION));
    return picture;
}

}  // namespace

QWidget* CSplashWnd::ShowSplashScreen() {
    auto* splash = new QSplashScreen(SplashPicture(), Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // With the splash as context, the timer call is dropped if the splash is already gone; the
    // returned pointer is only valid until the close.
    QTimer::singleShot(kShowMilliseconds, splash, &QWidget::close);
    return splash;
}
