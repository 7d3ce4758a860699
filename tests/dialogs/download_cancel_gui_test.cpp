// DownloadFile on the test X server: the download window shows while a
// stalled server holds the transfer, is photographed (PNG under
// VESK_SCREENSHOT_DIR, for a person to look at), and its Cancel button ends
// the download: FALSE, and the file that was there is untouched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "engine/macro.h"
#include "engine/ov_engine.h"
#include "harness/x11_test_display.h"
#include "qtdialogs/qt_dialog_host.h"
#include "support/http_server.h"
#include "support/isolated_settings.h"

namespace {

constexpr int kWindowWaitMs = 30000;
// How often the test looks for the window from inside the download's loop.
constexpr int kPollMs = 20;

QWidget* DownloadWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("VeskDownload") && w->isVisible()) return w;
    return nullptr;
}

bool ShowsBytes(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("1000 bytes of 2 KB")) return true;
    return false;
}

void SaveScreenshot(QWidget& window, const QString& name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
    window.repaint();
    QApplication::processEvents();
    const QRect area = window.frameGeometry();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VESK_SCREENSHOT_DIR)));
    EXPECT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(QStringLiteral(VESK_SCREENSHOT_DIR "/") + name + ".png"));
}

TEST(DownloadCancelGui, CancelEndsTheDownloadAndKeepsTheOldFile) {
    ASSERT_TRUE(testsupport::UseTestDisplay()) << "the test X server cannot be opened";
    unsetenv("QT_QPA_PLATFORM");
    IDialogHost* host = CreateQtDialogHost();
    ASSERT_NE(host, nullptr);
    SetDialogHost(host);
    testsupport::IsolatedSettings settings;
    COVEngine::SetErrorFile(settings.Dir().File("error.log"));
    const auto server = testsupport::HttpServer::Faulty();
    ASSERT_TRUE(server->Started());
    const std::string target = settings.Dir().File("kept.bin");
    testsupport::WriteFile(target, "old");

    // The download's loop keeps Qt's events going; this timer runs in it.
    bool photographed = false;
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* window = DownloadWindow();
        if (clicked || !window || !ShowsBytes(*window)) return;
        clicked = true;
        SaveScreenshot(*window, QStringLiteral("download_file"));
        photographed = true;
        QTest::mouseClick(window->findChild<QPushButton*>(), Qt::LeftButton);
    });
    poll.start(kPollMs);
    CMacro macro(std::vector<std::string>{});
    const int result = macro.Execute("DownloadFile(\"" + server->Url("stall/1000") + "\",\"" +
                                     target + "\", Overwrite)");
    poll.stop();
    SetDialogHost(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(photographed);
    EXPECT_EQ(testsupport::ReadFile(target), "old");
    EXPECT_EQ(DownloadWindow(), nullptr);
    const std::string log = testsupport::FileExists(settings.Dir().File("error.log"))
                                ? testsupport::ReadFile(settings.Dir().File("error.log"))
                                : "";
    EXPECT_NE(log.find("cancelled"), std::string::npos) << log;
}

}  // namespace
