#pragma once
// What the editor's window tests share: the one QApplication on the test X
// server and screenshots for a person to look at.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "harness/x11_test_display.h"
#include "modal_driver.h"

namespace guitest {

inline constexpr int kWindowWaitMs = 30000;

// Null when the test X server cannot be opened.
inline QApplication* DisplayApplication() {
    if (!testsupport::UseTestDisplay()) return nullptr;
    unsetenv("QT_QPA_PLATFORM");
    static int argc = 1;
    static char name[] = "editor_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* const application = new QApplication(argc, argv);
    return application;
}

inline bool ShowActive(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
    return dialogtest::WaitForKeyboardFocus(window, kWindowWaitMs);
}

// The window as the screen shows it, frame included.
inline void SaveScreenshot(QWidget& window, const QString& name) {
    QDir().mkpath(VESK_SCREENSHOT_DIR);
    // Mapped and painted now, so that the screen shows the latest state.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kWindowWaitMs)) << name.toStdString();
    window.repaint();
    QApplication::processEvents();
    const QRect area = window.frameGeometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QString(VESK_SCREENSHOT_DIR) + "/" + name + ".png");
}

}  // namespace guitest
